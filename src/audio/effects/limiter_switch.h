#pragma once
// The process-wide limiter switch of the dynamics filters: a copy of the
// general settings' limiter flag that the audio thread reads without a lock.
// The first call of followLimiterSwitch() takes the flag from the settings
// hub and connects to its change notices (the limiter switch notice and the
// general category), refreshing the copy in whichever thread announces.
namespace dj::audio {

// Takes the hub's flag and follows its notices from now on; calls after the
// first do nothing. Not for the audio thread.
void followLimiterSwitch();
// The switch as last announced; true before followLimiterSwitch(). Any thread.
bool limiterSwitchOn();

} // namespace dj::audio
