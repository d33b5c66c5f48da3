#pragma once
// The base of the stereo effects that work on interleaved frames in place
// and take whole-number parameters by id.

class CEffect {
public:
    virtual ~CEffect() = default;

    // The effect's information box; nothing in this system shows it, so the
    // engine half does nothing.
    virtual void edit();
    // Clears the state and starts processing.
    virtual void start() = 0;
    // Stops processing: process() then leaves the frames alone.
    virtual void stop() = 0;
    // Returns the running state to its start.
    virtual void clear() = 0;
    // Processes `count` interleaved stereo frames in place; `unused` is not read.
    virtual void process(float (*frames)[2], int count, float unused) = 0;
    virtual void setparam(int id, int value) = 0;
};
