/*
 * Opens the path through the sound layer's handle owner, which frees the stream on return, and
 * accepts it only if a stream was created and its length is above zero.
 */
#include "library/db/audio_file_check.h"

#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

namespace dj::dbase {

bool decodesAsAudio(const QString& path)
{
    const snd::HandleOwner stream(snd::streamCreateFile(path.toUtf8().toStdString(), snd::kDecode));
    return stream && snd::channelGetLength(stream.get()) > 0;
}

}  // namespace dj::dbase
