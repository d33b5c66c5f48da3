#pragma once
// The deck's single handle on what is playing: a (scratcher, ring buffer)
// pair for the loaded track and one for the live input, of which the deck
// mode selects one. Transport, loop, position and length requests go to the
// selected pair; tempo, key and rate go to both scratchers, so that a tempo
// chosen while the live input plays still holds for the track. Engine thread.
#include "audio/deck/loop_interval.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>

namespace dj::audio {

class BassCircularBuffer;
class Scratcher;

enum ScratchMode_enum { ScratchModePlay = 0, ScratchModeRecord = 1 };

class ScratcherProxy : public QObject {
    Q_OBJECT

public:
    explicit ScratcherProxy(QObject* parent = nullptr);

    void SetPlayScratcher(Scratcher* scratcher, BassCircularBuffer* buffer);
    void SetRecordScratcher(Scratcher* scratcher, BassCircularBuffer* buffer);
    void setScratchMode(ScratchMode_enum mode);
    ScratchMode_enum scratchMode() const { return mode_; }
    Scratcher* getScratcher() const { return *scratchers_[mode_]; }
    BassCircularBuffer* getFileBuffer() const { return *buffers_[mode_]; }
    // The track's pair, whatever the mode.
    Scratcher* getPlayScratcher() const { return playScratcher_; }
    BassCircularBuffer* getPlayBuffer() const { return playBuffer_; }

    // Answer also without an active scratcher.
    double getStrechRatio() const;
    bool isScratching() const;
    bool isPlaying() const;
    bool isStopped() const;
    int getAudioRate() const;

    // Need an active scratcher and ring buffer.
    void play();
    void pause();
    void setReverse(bool reverse);
    bool getReverse() const;
    void setPosition(long long frame);
    qint64 getPosition(bool running) const;
    void setLoop(LoopInterval* loop);
    void removeLoop();
    int getAudioChannelCount() const;
    quint64 getLengthInSamples() const;
    double getLengthInSeconds() const;
    double samples2Seconds(double frames) const;
    qint64 seconds2Samples(double seconds) const;
    void setFastBufferStart(unsigned long long frame);
    QString getFile() const;

    // Both scratchers.
    void setTempo(float tempo);
    void setKey(double key);
    void setPitch(float rate);

private:
    template <class Apply>
    void forBoth(Apply apply);

    Scratcher* playScratcher_ = nullptr;
    Scratcher* recordScratcher_ = nullptr;
    std::array<Scratcher**, 2> scratchers_{&playScratcher_, &recordScratcher_};
    ScratchMode_enum mode_ = ScratchModePlay;
    BassCircularBuffer* playBuffer_ = nullptr;
    BassCircularBuffer* recordBuffer_ = nullptr;
    std::array<BassCircularBuffer**, 2> buffers_{&playBuffer_, &recordBuffer_};
};

} // namespace dj::audio
