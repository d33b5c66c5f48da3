/*
 * Builds a hw::Snapshot of the machine's ALSA PCM devices. listAlsaDevices walks the cards, and
 * listCard asks each card's control interface for its PCM devices. Each device's playback and
 * capture sides are probed through the direct hw name for channel counts and supported standard
 * rates. The device is then stored under a plughw name, with an id built from the card identity
 * derived from udev. A "System default" entry is added when any card was found or a PulseAudio or
 * PipeWire socket exists.
 */
#include "platform/sound/alsa_devices.h"

#include "platform/sound/udev_identity.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace snd::detail {

namespace {

// These are the only rates probe tests, so only these appear in a probed device's list.
constexpr int kStandardRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// These handlers discard the libraries' messages; silenceSoundLibraries installs them.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

struct Probe {
    int channels = 0;
    std::vector<int> rates;
};

Probe probe(const std::string& device, snd_pcm_stream_t stream)
{
    Probe p;
    snd_pcm_t* pcm = nullptr;
    // The open is non-blocking, so a busy device fails at once; a failed open yields 0 channels
    // and no rates.
    if (snd_pcm_open(&pcm, device.c_str(), stream, SND_PCM_NONBLOCK) < 0)
        return p;
    snd_pcm_hw_params_t* params = nullptr;
    if (snd_pcm_hw_params_malloc(&params) == 0) {
        if (snd_pcm_hw_params_any(pcm, params) >= 0) {
            unsigned int max = 0;
            if (snd_pcm_hw_params_get_channels_max(params, &max) >= 0)
                p.channels = int(std::min(max, 32u));
            for (int r : kStandardRates)
                if (snd_pcm_hw_params_test_rate(pcm, params, unsigned(r), 0) == 0)
                    p.rates.push_back(r);
        }
        snd_pcm_hw_params_free(params);
    }
    snd_pcm_close(pcm);
    return p;
}

// Classes an input by its name, case-insensitively and in a fixed order: "mic" beats "line", which
// beats the digital words. For example, "Line Mic" gives Mic, "HDMI" gives Digital, and anything
// else gives Analog.
hw::InputKind kindOf(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name.find("mic") != std::string::npos)
        return hw::InputKind::Mic;
    if (name.find("line") != std::string::npos)
        return hw::InputKind::Line;
    for (const char* digital : {"digital", "spdif", "s/pdif", "iec958", "hdmi"})
        if (name.find(digital) != std::string::npos)
            return hw::InputKind::Digital;
    return hw::InputKind::Analog;
}

UdevProperties cardProperties(udev* u, int card)
{
    UdevProperties props;
    // Without a udev context or device the properties stay empty, and cardIdentity gets only the
    // card id to work with.
    if (!u)
        return props;
    const std::string sysname = "card" + std::to_string(card);
    udev_device* dev = udev_device_new_from_subsystem_sysname(u, "sound", sysname.c_str());
    if (!dev)
        return props;
    for (udev_list_entry* e = udev_device_get_properties_list_entry(dev); e; e = udev_list_entry_get_next(e))
        if (const char* v = udev_list_entry_get_value(e))
            props[udev_list_entry_get_name(e)] = v;
    // The nearest PCI ancestor's vendor and device attributes are stored under those keys,
    // overwriting any udev property of the same name.
    if (udev_device* pci = udev_device_get_parent_with_subsystem_devtype(dev, "pci", nullptr)) {
        if (const char* v = udev_device_get_sysattr_value(pci, "vendor"))
            props["vendor"] = v;
        if (const char* v = udev_device_get_sysattr_value(pci, "device"))
            props["device"] = v;
    }
    udev_device_unref(dev);
    return props;
}

int preferredRate(const std::vector<int>& rates)
{
    // Tries 48000 first, then 44100, then the first listed rate, and gives 44100 for an empty
    // list. For example, sorted {32000, 96000} gives 32000.
    for (int r : {48000, 44100})
        if (std::find(rates.begin(), rates.end(), r) != rates.end())
            return r;
    return rates.empty() ? 44100 : rates.front();
}

void listCard(int card, udev* u, hw::Snapshot& out)
{
    snd_ctl_t* ctl = nullptr;
    const std::string hwName = "hw:" + std::to_string(card);
    if (snd_ctl_open(&ctl, hwName.c_str(), 0) < 0)
        return;
    snd_ctl_card_info_t* cardInfo = nullptr;
    snd_pcm_info_t* pcmInfo = nullptr;
    // Both info objects must be allocated and the card info read before any device is listed; the
    // frees below run either way.
    if (snd_ctl_card_info_malloc(&cardInfo) == 0 && snd_pcm_info_malloc(&pcmInfo) == 0 &&
        snd_ctl_card_info(ctl, cardInfo) == 0) {
        const std::string cardId = snd_ctl_card_info_get_id(cardInfo);
        const std::string cardName = snd_ctl_card_info_get_name(cardInfo);
        const CardIdentity identity = cardIdentity(cardProperties(u, card), cardId);
        int dev = -1;
        // Starting from -1, this yields each PCM device number in turn and -1 once none is left.
        while (snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0) {
            hw::DeviceDesc d;
            std::string pcmName;
            const std::string plug = "plughw:CARD=" + cardId + ",DEV=" + std::to_string(dev);
            const std::string direct = "hw:CARD=" + cardId + ",DEV=" + std::to_string(dev);
            std::vector<int> rates;
            for (snd_pcm_stream_t s : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
                snd_pcm_info_set_device(pcmInfo, unsigned(dev));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, s);
                // A direction the device lacks fails here, so its channel count is never set.
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0)
                    continue;
                pcmName = snd_pcm_info_get_name(pcmInfo);
                const Probe p = probe(direct, s);
                d.probed = d.probed && p.channels > 0;
                // A direction whose probe fails, for instance because the device is busy, is still
                // listed with 2 channels.
                const int channels = p.channels > 0 ? p.channels : 2;
                (s == SND_PCM_STREAM_PLAYBACK ? d.outputChannels : d.inputChannels) = channels;
                for (int r : p.rates)
                    if (std::find(rates.begin(), rates.end(), r) == rates.end())
                        rates.push_back(r);
            }
            if (!d.outputChannels && !d.inputChannels)
                continue;
            std::sort(rates.begin(), rates.end());
            // If no rate passed in either direction, the default list gives preferredRate 48000.
            if (rates.empty())
                rates = {44100, 48000};
            // Joins the identity key and the device number, for example key K and device 3 give
            // "alsa:K:3" before cleanId.
            d.id = cleanId("alsa:" + identity.key + ":" + std::to_string(dev));
            d.name = pcmName.empty() ? cardName : cardName + ": " + pcmName;
            d.modelId = identity.model;
            d.card = identity.key;
            // The device is opened through plughw, which lets ALSA convert format and rate, while
            // probing used the direct hw name to see the hardware's own limits.
            d.openName = plug;
            d.rates = rates;
            d.rate = preferredRate(rates);
            if (d.inputChannels)
                d.inputs.push_back({pcmName.empty() ? "Input" : pcmName, kindOf(pcmName)});
            out.devices.push_back(std::move(d));
        }
    }
    if (pcmInfo)
        snd_pcm_info_free(pcmInfo);
    if (cardInfo)
        snd_ctl_card_info_free(cardInfo);
    snd_ctl_close(ctl);
}

bool soundServerRuns()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    std::error_code ec;
    const std::filesystem::path dir(runtime);
    // A server counts as running when its socket path under XDG_RUNTIME_DIR exists; an error from
    // exists counts as absent.
    return std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec);
}

}  // namespace

void silenceSoundLibraries()
{
    snd_lib_error_set_handler(&quietAlsa);
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
}

bool alsaOpens(const std::string& name, bool input)
{
    snd_pcm_t* pcm = nullptr;
    // The device is opened non-blocking and closed at once, only to test that it is available.
    if (snd_pcm_open(&pcm, name.c_str(), input ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

hw::Snapshot listAlsaDevices()
{
    hw::Snapshot out;
    // If udev_new fails, listCard gets null and every card's properties stay empty.
    udev* u = udev_new();
    int card = -1;
    int cards = 0;
    // cards counts every card found, even one whose control interface fails to open.
    while (snd_card_next(&card) == 0 && card >= 0) {
        ++cards;
        listCard(card, u, out);
    }
    if (u)
        udev_unref(u);
    const bool server = soundServerRuns();
    out.hasDefault = cards > 0 || server;
    if (out.hasDefault) {
        hw::DeviceDesc& d = out.systemDefault;
        d.id = "default";
        d.name = "System default";
        d.modelId = "virtual:default";
        d.card = "default";
        d.openName = "default";
        d.outputChannels = 32;  // a claim: the layer reports the sink's count
        d.inputChannels = 32;
        d.rates = {44100, 48000, 88200, 96000};
        // Behind a server, or with no listed device, the rate is 48000; otherwise it is the first
        // device's rate. If that rate is not in the list, for example 32000, it falls back to
        // 48000.
        d.rate = server || out.devices.empty() ? 48000 : out.devices.front().rate;
        if (std::find(d.rates.begin(), d.rates.end(), d.rate) == d.rates.end())
            d.rate = 48000;
        d.inputs.push_back({"Default input", hw::InputKind::Analog});
    }
    return out;
}

}  // namespace snd::detail
