#pragma once
// A move-only owner of one sound-layer handle: a stream (any channel freed by
// streamFree: user, push, file, mixer, split streams), a DSP, a sync, a tap or
// a filter on its channel, an encoder or a recording. The handle is freed on
// destruction, on reset() or when another owner is moved in; release() gives
// it up without freeing it.

#include "platform/sound/sound.h"

namespace snd {

class HandleOwner {
public:
    enum class Kind { None, Stream, Dsp, Sync, Tap, Filter, Encoder, Recording };

    HandleOwner() = default;
    // A stream (or any channel that streamFree ends).
    explicit HandleOwner(Handle stream) : HandleOwner(Kind::Stream, 0, stream) {}

    static HandleOwner dsp(Handle channel, Handle dsp) { return {Kind::Dsp, channel, dsp}; }
    static HandleOwner sync(Handle channel, Handle sync) { return {Kind::Sync, channel, sync}; }
    static HandleOwner tap(Handle channel, Handle tap) { return {Kind::Tap, channel, tap}; }
    static HandleOwner filter(Handle channel, Handle filter) { return {Kind::Filter, channel, filter}; }
    // Stopped with `drain` (encoderStop) when the owner lets it go.
    static HandleOwner encoder(Handle encoder, bool drain = false)
    {
        HandleOwner owner(Kind::Encoder, 0, encoder);
        owner.drain_ = drain;
        return owner;
    }
    static HandleOwner recording(Handle recording) { return {Kind::Recording, 0, recording}; }

    ~HandleOwner() { reset(); }
    HandleOwner(HandleOwner&& other) noexcept;
    HandleOwner& operator=(HandleOwner&& other) noexcept;
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;

    Handle get() const { return handle_; }
    Handle channel() const { return channel_; }  // of a DSP, sync, tap or filter; else 0
    Kind kind() const { return kind_; }
    explicit operator bool() const { return handle_ != 0; }

    // Frees the handle now; the result of the freeing call (true when empty).
    bool reset();
    // Gives the handle up without freeing it.
    Handle release();

private:
    HandleOwner(Kind kind, Handle channel, Handle handle)
        : kind_(handle ? kind : Kind::None), channel_(channel), handle_(handle)
    {
    }

    Kind kind_ = Kind::None;
    Handle channel_ = 0;
    Handle handle_ = 0;
    bool drain_ = false;
};

}  // namespace snd
