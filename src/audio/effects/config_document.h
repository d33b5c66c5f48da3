#pragma once
// The compiled-in effect documents (":/config/...") and their reading: each
// is read whole, up to its first zero byte, and parsed into a DOM document.
// The decks, the master mixer and the master effect list read them here.
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace dj::audio {

class CAudioEffectChain;

inline constexpr char kFxDocument[] = ":/config/fx.xml";
inline constexpr char kEqDocument[] = ":/config/eq.xml";
inline constexpr char kFilterDocument[] = ":/config/filter.xml";
inline constexpr char kZuvavUderuDocument[] = ":/config/zuvavUderu.xml";
inline constexpr char kPostFilteringDocument[] = ":/config/post-filtering.xml";
inline constexpr char kMasterLimiterDocument[] = ":/config/master-limiter.xml";
// The decks' parameter ranges document; none is compiled in.
inline constexpr char kEffectsDocument[] = ":/config/effects.xml";

// The callers' lines for a document that does not parse: "eq.xml", and the
// other deck and mixer documents.
inline constexpr char kMixerXmlFailure[] = "could not load the mixer xml";
inline constexpr char kPostFilteringXmlFailure[] = "could not load the post filtering xml";

// Why a document did not parse. A file that cannot be opened leaves the
// message empty and line and column 0.
struct ConfigDocumentError {
    QString message;
    int line = 0;
    int column = 0;
};

// Makes the compiled-in documents reachable (they live in this static
// library); every reader below calls it, so callers need not.
void registerConfigDocuments();

// Reads the document at `path` whole, takes it up to its first zero byte and
// parses it into `document`; false with the parser's findings in `error`.
bool parseConfigDocument(QString const& path, QDomDocument& document, ConfigDocumentError& error);

// parseConfigDocument(); when it fails, the debug line `failureLine` followed
// by the parser's message in double quotes, its line and its column.
bool readConfigDocument(QString const& path, char const* failureLine, QDomDocument& document);

// The first child node of `parent` whose "name" attribute equals `name`
// exactly, as an element (null when there is none).
QDomElement childNamed(QDomElement const& parent, QString const& name);

// The "eq" element of the equaliser document whose "name" equals `typeName`
// with case ignored; the first "eq" element when none does.
QDomElement eqTypeElement(QDomElement const& root, QString const& typeName);

// The effect named `name` among the children of the document element of the
// document at `path`, made with `priority` and read with LoadConfig (no
// panes); null when the document does not parse (the debug line above) or
// holds no such effect. The caller owns the effect.
CAudioEffectChain* createEffectFromDocument(QString const& path, QString const& name, int priority,
                                            char const* failureLine);

} // namespace dj::audio
