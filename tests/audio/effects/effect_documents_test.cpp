// The compiled-in effect documents as their readers see them: the master
// list's effects and ParamEQ filters, the deck and mixer documents, the
// shared reader's failures and the equaliser type change.
#include "effect_chain_fixture.h"

#include "audio/effects/config_document.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "audio/effects/fx_filter_reverb.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace effect_chain_test {
namespace {

using dj::audio::CAudioEffectChain;
using dj::audio::EffectConfig;
using dj::audio::FxFilterBase;
using dj::audio::FxFilterPramEQ;

// Kept global because qInstallMessageHandler takes a plain function, which cannot carry state.
QStringList documentsTestLines;

void documentsTestCapture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Keeps the text of every message, whatever its type.
    documentsTestLines.append(text);
}

// Captures the debug lines written while it lives.
class DebugLines {
public:
    DebugLines()
    {
        // Starts empty, so lines() holds only what was written while this object lives.
        documentsTestLines.clear();
        previous = qInstallMessageHandler(documentsTestCapture);
    }
    // Puts back the handler that was installed before; nested instances share the one global list.
    ~DebugLines() { qInstallMessageHandler(previous); }
    const QStringList& lines() const { return documentsTestLines; }

private:
    QtMessageHandler previous = nullptr;
};

bool factoryMakes(const QString& type)
{
    // The probe filter is deleted at once; only whether the factory knows the type matters.
    std::unique_ptr<FxFilterBase> f(FxFilterBase::CreateFilterInstance(type, 44100.f, 2));
    return f != nullptr;
}

std::vector<FxFilterPramEQ*> eqFilters(CAudioEffectChain& effect)
{
    std::vector<FxFilterPramEQ*> out;
    // Filters are picked by filterID, so the cast only meets ParamEQ filters, and their order in
    // the chain is kept.
    for (FxFilterBase* f : effect.getFilterList())
        if (f->filterID() == dj::audio::ParamEQ)
            out.push_back(static_cast<FxFilterPramEQ*>(f));
    return out;
}

// Writes `bytes` to `name` in `dir`; the file's path.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    // The QFile closes on return, so the bytes are written before a reader opens the path.
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// ---- the documents as they stand -------------------------------------------

struct DocumentRow {
    const char* path;
    const char* root;
    const char* doctype;  // "" for none
};

// Each compiled-in document, with the root tag and doctype name its readers expect.
const DocumentRow kDocuments[] = {
    {dj::audio::kFxDocument, "effects", ""},
    {dj::audio::kEqDocument, "eqtypes", "eqc.xml"},
    {dj::audio::kFilterDocument, "effects", "filter.xml"},
    {dj::audio::kZuvavUderuDocument, "effects", "zuvavUderu.xml"},
    {dj::audio::kPostFilteringDocument, "effects", "post-filtering.xml"},
    {dj::audio::kMasterLimiterDocument, "effects", "post-filtering.xml"},
};

// Every node below the document element is an element (a comment would be
// read as an effect or a filter).
void expectElementsOnly(const QDomNode& parent, const QString& where)
{
    // Recurses into each child, so nested filter parameters are checked too.
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        ASSERT_TRUE(node.isElement()) << where.toStdString() << " holds a node of type " << node.nodeType();
        expectElementsOnly(node, where);
    }
}

TEST(EffectDocuments, AllParseWithTheirRootsAndTypeLinesAndHoldOnlyElements)
{
    for (const DocumentRow& row : kDocuments) {
        SCOPED_TRACE(row.path);
        QDomDocument document;
        dj::audio::ConfigDocumentError error;
        // A failed parse prints the reader's message, line and column.
        ASSERT_TRUE(dj::audio::parseConfigDocument(QString::fromLatin1(row.path), document, error))
            << error.message.toStdString() << " " << error.line << ":" << error.column;
        EXPECT_EQ(document.documentElement().tagName(), QLatin1String(row.root));
        EXPECT_EQ(document.doctype().name(), QLatin1String(row.doctype));
        expectElementsOnly(document.documentElement(), QString::fromLatin1(row.path));
    }
}

struct MasterRow {
    const char* name;
    int priority;
    int onMs;
    int offMs;
    bool smoothing;
    float factor;
    std::vector<const char*> filters;
};

const std::vector<MasterRow>& masterTable()
{
    // One row per master in document order. "MEGAVOX " keeps its trailing space, and the factors
    // are the float values of the written decimals, so comparing them for equality is exact.
    static const std::vector<MasterRow> rows = {
        {"Flanger", 0, 10, 100, false, 0.f, {"ChorusFlanger", "ChorusFlanger"}},
        {"Phaser", 0, 10, 100, false, 0.f, {"Phaser"}},
        {"PeakFilter", 0, 10, 100, true, 0.f, {"ParamEQ", "Dynamics"}},
        {"Reverb", 0, 5, 5500, false, 0.f, {"Reverb"}},
        {"Bitcrusher", 0, 5, 200, false, 0.f, {"BitCrush", "ParamEQ"}},
        {"Chorus", 0, 5, 100, false, 0.f, {"ChorusFlanger", "ChorusFlanger"}},
        {"LPFilter", 0, 1, 150, false, 0.f, {"ParamEQ"}},
        {"HPFilter", 1, 1, 150, false, 0.f, {"ParamEQ"}},
        {"Delay", 0, 100, 100, true, 0.f, {"Delay"}},
        {"Resonator", 0, 1000, 1000, true, 0.f, {"Resonance", "AGC"}},
        {"MEGAVOX ", 0, 1000, 1000, false, 0.f, {"ParamEQ", "Reverb", "Dynamics"}},
        {"PHONEVOX", 0, 1000, 1000, true, 0.f, {"ParamEQ", "ParamEQ", "ParamEQ", "Dynamics"}},
        {"Phaser reverb", 0, 1000, 1000, true, float(0.08020000159740448), {"Phaser", "Reverb"}},
        {"LFO Flanger", 0, 1000, 1000, true, float(0.1099999994039536), {"ChorusFlanger", "ChorusFlanger"}},
        {"LFO Flanger Phaser", 0, 1000, 1000, true, float(0.1099999994039536), {"Phaser", "ChorusFlanger"}},
        {"No Effect", 0, 1000, 1000, false, 0.f, {}},
    };
    return rows;
}

TEST(EffectDocuments, MasterListHoldsTheSixteenMastersInOrder)
{
    EffectConfig config;
    const auto& rows = masterTable();
    // The list must hold exactly sixteen masters.
    ASSERT_EQ(config.getEffectNames().size(), qsizetype(rows.size()));
    // Index 16, one past the end, and -1 both give null.
    EXPECT_EQ(config.getEffect(int(rows.size())), nullptr);
    EXPECT_EQ(config.getEffect(-1), nullptr);
    // Names must match exactly: without the trailing space there is no match, and with it the
    // index is 10.
    EXPECT_EQ(config.getEffectIndex(QStringLiteral("MEGAVOX")), -1);
    EXPECT_EQ(config.getEffectIndex(QStringLiteral("MEGAVOX ")), 10);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MasterRow& row = rows[i];
        SCOPED_TRACE(row.name);
        CAudioEffectChain* effect = config.getEffect(int(i));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetName(), QLatin1String(row.name));
        EXPECT_EQ(config.getEffectNames().at(qsizetype(i)), QLatin1String(row.name));
        EXPECT_EQ(effect->getPriority(), row.priority);
        // No master is always enabled or hidden.
        EXPECT_FALSE(effect->getAllwayEnabled());
        EXPECT_FALSE(effect->getHidden());
        EXPECT_EQ(effect->getOnTransitionTime(), row.onMs);
        EXPECT_EQ(effect->getOffTransitionTime(), row.offMs);
        EXPECT_EQ(effect->getSmoothingEnabled(), row.smoothing);
        EXPECT_EQ(effect->getSmoothFactor(), row.factor);
        // A filter name the factory does not make is skipped while loading.
        QStringList made;
        // Builds the expected filter list from the row, dropping types this build's factory does
        // not make.
        for (const char* type : row.filters)
            if (factoryMakes(QLatin1String(type)))
                made.append(QLatin1String(type));
        QStringList loaded;
        for (FxFilterBase* f : effect->getFilterList())
            loaded.append(f->filterIDString());
        EXPECT_EQ(loaded, made);
    }
}

struct EqParamRow {
    bool present;
    float value;
    float min;
    float max;
    bool mapped;
};

struct EqFilterRow {
    const char* effect;
    int type;
    EqParamRow params[3];  // fc, Q, gain
};

// The row used for a parameter that is not checked.
constexpr EqParamRow kNone{false, 0.f, 0.f, 0.f, false};

// The masters' ParamEQ filters in the order they appear, with the rows of one effect kept
// together. LPFilter's cutoff range runs from 6000 down to 60.
const EqFilterRow kMasterEqFilters[] = {
    {"PeakFilter", 9, {{true, 4250.f, 250.f, 10000.f, true}, {true, 2.f, 0.1f, 24.f, false}, {true, 18.f, 0.f, 20.f, false}}},
    {"Bitcrusher", 2, {{true, 1010.f, 20.f, 2020.f, true}, kNone, kNone}},
    {"LPFilter", 1, {{true, 1000.f, 6000.f, 60.f, true}, {true, 3.f, 0.1f, 23.9761f, false}, kNone}},
    {"HPFilter", 3, {{true, 500.f, 200.f, 8000.f, true}, {true, 3.f, 0.1f, 24.f, false}, kNone}},
    {"MEGAVOX ", 4, {{true, 2700.f, 20.f, 20000.f, false}, {true, 10.f, 0.1f, 24.f, false}, kNone}},
    {"PHONEVOX", 1, {{true, 3000.f, 20.f, 20000.f, false}, {true, 0.8457f, 0.1f, 24.f, false}, kNone}},
    {"PHONEVOX", 1, {{true, 3000.f, 20.f, 20000.f, false}, {true, 1.f, 0.1f, 24.f, false}, kNone}},
    {"PHONEVOX", 3, {{true, 300.f, 20.f, 20000.f, false}, {true, 1.f, 0.1f, 24.f, false}, kNone}},
};

void expectEqFilter(FxFilterPramEQ& f, const EqFilterRow& row)
{
    EXPECT_EQ(f.GetEQType(), row.type);
    EXPECT_FALSE(f.GetBypass());
    EXPECT_TRUE(f.GetAddDenormalNoise());
    for (int p = 0; p < 3; ++p) {
        const EqParamRow& want = row.params[p];
        if (!want.present)
            continue;
        SCOPED_TRACE(p);
        // EXPECT_FLOAT_EQ allows up to four units in the last place.
        EXPECT_FLOAT_EQ(f.GetParam(p), want.value);
        const dj::audio::FxFilterMinMaxRow range = f.rangeRowCopy(p);
        EXPECT_FLOAT_EQ(range.min, want.min);
        EXPECT_FLOAT_EQ(range.value, want.value);
        EXPECT_FLOAT_EQ(range.max, want.max);
        // A mapped parameter is driven by effect parameter 1 alone; an unmapped one is driven by
        // none.
        EXPECT_EQ(f.getEffectMapingsForFilterParam(p), want.mapped ? QVector<int>{1} : QVector<int>{});
    }
}

TEST(EffectDocuments, MasterParamEqFiltersCarryTheirValuesRangesAndMappings)
{
    EffectConfig config;
    std::vector<FxFilterPramEQ*> seen;
    QString last;
    std::size_t k = 0;
    for (const EqFilterRow& row : kMasterEqFilters) {
        SCOPED_TRACE(row.effect);
        // A new effect name fetches that master's ParamEQ filters and restarts k, so k counts
        // filters within one master only.
        if (last != QLatin1String(row.effect)) {
            last = QLatin1String(row.effect);
            CAudioEffectChain* effect = config.getEffect(config.getEffectIndex(last));
            ASSERT_NE(effect, nullptr);
            seen = eqFilters(*effect);
            k = 0;
        }
        // A master with fewer ParamEQ filters than it has rows fails here.
        ASSERT_LT(k, seen.size());
        expectEqFilter(*seen[k++], row);
    }
}

struct ReverbFilterRow {
    const char* effect;
    int mapped;  // the parameter (1-based) effect parameter 1 drives, 0 for none
    float params[12][3];  // value, min, max
};

const ReverbFilterRow kMasterReverbFilters[] = {
    {"Reverb", 6, {{0.55f, 0.f, 1.f}, {0.035f, 0.f, 0.3f}, {-0.5796f, -18.f, 18.f}, {6215.27f, 100.f, 20000.f},
                   {0.7173f, 0.0005f, 0.9995f}, {2.5f, 1e-10f, 5.f}, {0.f, -1.f, 1.f}, {-3.74173f, -12.f, 12.f},
                   {-0.0999999f, -12.f, 12.f}, {0.696246f, 0.f, 1.f}, {0.95f, 0.f, 1.f}, {0.f, 0.f, 1.f}}},
    {"MEGAVOX ", 0, {{0.2f, 0.f, 1.f}, {0.01f, 0.f, 0.3f}, {3.f, -18.f, 18.f}, {8000.f, 100.f, 20000.f},
                     {0.0105f, 0.0005f, 0.9995f}, {1.33333f, 1e-10f, 100.f}, {0.f, -1.f, 1.f}, {0.f, -12.f, 12.f},
                     {0.f, -12.f, 12.f}, {0.580205f, 0.f, 1.f}, {0.75f, 0.f, 1.f}, {0.5f, 0.f, 1.f}}},
    {"Phaser reverb", 0, {{0.2933f, 0.f, 1.f}, {0.01f, 0.f, 0.3f}, {1.f, -18.f, 17.964f}, {8000.f, 100.f, 20000.f},
                          {0.0105f, 0.0005f, 0.9995f}, {1.33333f, 1e-10f, 100.f}, {-0.577f, -1.f, 1.f},
                          {0.f, -12.f, 12.f}, {0.f, -12.f, 12.f}, {0.580205f, 0.f, 1.f}, {0.75f, 0.f, 1.f},
                          {0.5f, 0.f, 1.f}}},
};

TEST(EffectDocuments, MasterReverbFiltersCarryTheirValuesRangesMappingsAndHold)
{
    // Skipped in builds that have no Reverb filter.
    if (!factoryMakes(QStringLiteral("Reverb")))
        GTEST_SKIP() << "no Reverb filter in this build";
    EffectConfig config;
    for (const ReverbFilterRow& row : kMasterReverbFilters) {
        SCOPED_TRACE(row.effect);
        CAudioEffectChain* effect = config.getEffect(config.getEffectIndex(QLatin1String(row.effect)));
        ASSERT_NE(effect, nullptr);
        dj::audio::FxFilterReverb* reverb = nullptr;
        for (FxFilterBase* f : effect->getFilterList())
            if (f->filterID() == dj::audio::Reverb)
                reverb = static_cast<dj::audio::FxFilterReverb*>(f);
        ASSERT_NE(reverb, nullptr);
        EXPECT_FALSE(reverb->GetBypass());
        EXPECT_EQ(reverb->GetHold(), 1);
        for (int p = 0; p < 12; ++p) {
            SCOPED_TRACE(p + 1);
            // The engine keeps some parameters in its own form: a few units in the last place.
            EXPECT_NEAR(reverb->GetParam(p), row.params[p][0], 1e-5f * std::max(1.f, std::fabs(row.params[p][0])));
            const auto range = reverb->rangeRowCopy(p);
            // The stored range value must match the document exactly, unlike the live parameter
            // above.
            EXPECT_FLOAT_EQ(range.value, row.params[p][0]);
            EXPECT_FLOAT_EQ(range.min, row.params[p][1]);
            EXPECT_FLOAT_EQ(range.max, row.params[p][2]);
            // In Reverb, effect parameter 1 drives parameter 6; in MEGAVOX and Phaser reverb it
            // drives none.
            EXPECT_EQ(reverb->getEffectMapingsForFilterParam(p),
                      row.mapped == p + 1 ? QVector<int>{1} : QVector<int>{});
        }
    }
}

// Numbers compare within the six significant digits of a written float.
void expectSameNumber(const QString& saved, const QString& document, const QString& what)
{
    bool okSaved = false;
    bool okDocument = false;
    const double a = saved.toDouble(&okSaved);
    const double b = document.toDouble(&okDocument);
    ASSERT_TRUE(okSaved && okDocument) << what.toStdString() << ": " << saved.toStdString() << " / "
                                       << document.toStdString();
    // The tolerance is relative, 1e-5 with a floor of 1: 6215.27 may differ by about 0.062, while
    // 0.035 may differ by 1e-5.
    EXPECT_NEAR(a, b, 1e-5 * std::max(1.0, std::fabs(b))) << what.toStdString();
}

// Every attribute of `document` (but the filter's "name") is in `saved` with
// the same value; the same for every child element, by tag name.
void expectSavedAsWritten(const QDomElement& saved, const QDomElement& document, const QString& where)
{
    const QDomNamedNodeMap attributes = document.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attr = attributes.item(i).toAttr();
        const QString what = where + QLatin1Char(' ') + attr.name();
        // The filter's name attribute is its type, which the caller already compares with
        // filterIDString.
        if (attr.name() == QLatin1String("name"))
            continue;
        ASSERT_TRUE(saved.hasAttribute(attr.name())) << what.toStdString();
        // Mappings are lists, so they are compared as text rather than as numbers.
        if (attr.name() == QLatin1String("mappings")) {
            EXPECT_EQ(saved.attribute(attr.name()), attr.value()) << what.toStdString();
        } else {
            expectSameNumber(saved.attribute(attr.name()), attr.value(), what);
        }
    }
    // Each document child is matched with the first saved child of the same tag, so repeated tags
    // all compare against that first one. Extra attributes or children in the saved element are
    // not checked.
    for (QDomElement child = document.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QDomElement savedChild = saved.firstChildElement(child.tagName());
        ASSERT_FALSE(savedChild.isNull()) << (where + QLatin1Char(' ') + child.tagName()).toStdString();
        expectSavedAsWritten(savedChild, child, where + QLatin1Char(' ') + child.tagName());
    }
}

TEST(EffectDocuments, EveryFilterThisBuildMakesKeepsWhatTheMasterDocumentSays)
{
    QDomDocument document;
    // Reads the same master document the list is built from, so that document and list can be
    // walked in step.
    ASSERT_TRUE(dj::audio::readConfigDocument(QLatin1String(dj::audio::kFxDocument), dj::audio::kMixerXmlFailure,
                                              document));
    EffectConfig config;
    int i = 0;
    for (QDomElement effect = document.documentElement().firstChildElement(); !effect.isNull();
         effect = effect.nextSiblingElement(), ++i) {
        // Effect i of the document must be master i of the list.
        CAudioEffectChain* master = config.getEffect(i);
        ASSERT_NE(master, nullptr);
        const QVector<FxFilterBase*> filters = master->getFilterList();
        qsizetype k = 0;
        for (QDomElement filter = effect.firstChildElement(); !filter.isNull(); filter = filter.nextSiblingElement()) {
            const QString type = filter.attribute(QStringLiteral("name"));
            // Filters the factory cannot make were skipped while loading, so they are skipped here
            // too, and k counts only the ones that were made.
            if (!factoryMakes(type))
                continue;
            const QString where = effect.attribute(QStringLiteral("name")) + QLatin1Char('/') + type;
            ASSERT_LT(k, filters.size()) << where.toStdString();
            FxFilterBase* made = filters[k++];
            ASSERT_EQ(made->filterIDString(), type);
            QDomDocument out;
            QDomElement saved = out.createElement(QStringLiteral("filter"));
            out.appendChild(saved);
            made->SaveConfig(saved);
            expectSavedAsWritten(saved, filter, where);
        }
        // The master holds no filters beyond those the document names.
        EXPECT_EQ(k, filters.size());
    }
}

TEST(EffectDocuments, SaveAndLoadAgainKeepsEveryMaster)
{
    EffectConfig config;
    // The loop stops at the first index with no master, which is one past the last.
    for (int i = 0; CAudioEffectChain* master = config.getEffect(i); ++i) {
        SCOPED_TRACE(master->GetName().toStdString());
        const QString first = savedEffect(*master);
        QDomDocument document;
        document.setContent(first);
        // The reload starts from priority 7, yet the two saved texts must still be equal.
        CAudioEffectChain reloaded(7);
        reloaded.LoadConfig(document.documentElement().firstChildElement(), false);
        EXPECT_EQ(savedEffect(reloaded), first);
        EXPECT_EQ(reloaded.GetName(), master->GetName());
        EXPECT_EQ(reloaded.getFilterList().size(), master->getFilterList().size());
    }
}

// ---- the deck and mixer documents ------------------------------------------

struct DeckEffectRow {
    const char* path;
    const char* name;
    int type;
    EqParamRow fc;
    EqParamRow q;
};

TEST(EffectDocuments, DeckFilterEffectsReadThroughTheSharedReader)
{
    const DeckEffectRow rows[] = {
        {dj::audio::kFilterDocument, "LowPassFilter", 1, {true, 500.f, 60.f, 6000.f, true}, {true, 2.f, 0.1f, 23.9761f, false}},
        {dj::audio::kFilterDocument, "HighPassFilter", 3, {true, 900.f, 200.f, 6000.f, true}, {true, 1.8f, 0.1f, 24.f, false}},
        {dj::audio::kZuvavUderuDocument, "ZuvavUderu", 3, {true, 100.f, 20.f, 300.f, true}, {true, 1.8f, 0.1f, 24.f, false}},
    };
    // These are the documents' own priorities, not the 99 passed to createEffectFromDocument.
    const int priorities[] = {0, 1, 1};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const DeckEffectRow& row = rows[i];
        SCOPED_TRACE(row.name);
        std::unique_ptr<CAudioEffectChain> effect(dj::audio::createEffectFromDocument(
            QLatin1String(row.path), QLatin1String(row.name), 99, dj::audio::kPostFilteringXmlFailure));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetName(), QLatin1String(row.name));
        EXPECT_EQ(effect->getPriority(), priorities[i]);
        EXPECT_FALSE(effect->getAllwayEnabled());
        const std::vector<FxFilterPramEQ*> eq = eqFilters(*effect);
        ASSERT_EQ(eq.size(), 1u);
        // Each deck effect holds one ParamEQ filter, checked in the same way as the masters'
        // filters.
        expectEqFilter(*eq[0], EqFilterRow{row.name, row.type, {row.fc, row.q, kNone}});
    }
}

TEST(EffectDocuments, PostFilteringOfBothLimiterDocumentsKeepsItsCreatorsPriority)
{
    for (const char* path : {dj::audio::kPostFilteringDocument, dj::audio::kMasterLimiterDocument}) {
        SCOPED_TRACE(path);
        std::unique_ptr<CAudioEffectChain> effect(dj::audio::createEffectFromDocument(
            QLatin1String(path), QStringLiteral("PostFiltering"), -5, dj::audio::kPostFilteringXmlFailure));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getPriority(), -5);
        // Unlike the masters, PostFiltering is always enabled.
        EXPECT_TRUE(effect->getAllwayEnabled());
        EXPECT_FALSE(effect->getHidden());
        // The effect holds one Dynamics filter where the build makes that type, and none
        // otherwise.
        ASSERT_EQ(effect->getFilterList().size(), factoryMakes(QStringLiteral("Dynamics")) ? 1 : 0);
        if (effect->getFilterList().isEmpty())
            continue;
        QDomDocument document;
        ASSERT_TRUE(dj::audio::readConfigDocument(QLatin1String(path), dj::audio::kPostFilteringXmlFailure, document));
        QDomDocument out;
        QDomElement saved = out.createElement(QStringLiteral("filter"));
        out.appendChild(saved);
        effect->getFilterList().first()->SaveConfig(saved);
        // The saved filter must match the first child of the document's PostFiltering effect.
        expectSavedAsWritten(
            saved, dj::audio::childNamed(document.documentElement(), QStringLiteral("PostFiltering")).firstChildElement(),
            QStringLiteral("PostFiltering/Dynamics"));
    }
    // The filter document has no PostFiltering effect, so nothing is made.
    EXPECT_EQ(dj::audio::createEffectFromDocument(QLatin1String(dj::audio::kFilterDocument),
                                                  QStringLiteral("PostFiltering"), 0,
                                                  dj::audio::kPostFilteringXmlFailure),
              nullptr);
}

struct EqTypeRow {
    const char* name;
    float lowFc;
    std::vector<std::pair<float, float>> gains;  // per filter of a pair
};

TEST(EffectDocuments, EqualiserTypesHoldTheirBands)
{
    const EqTypeRow rows[] = {
        {"normal", 260.f, {{-24.f, 12.f}, {-12.f, 0.f}}},
        {"smooth", 250.f, {{-24.f, 6.f}, {0.f, 0.f}}},
        {"hard", 300.f, {{-24.f, 12.f}, {-24.f, 0.f}}},
        {"low", 260.f, {{-24.f, 12.f}}},
    };
    // The expected layout of one band: filter type, Q, smoothing factor and centre frequencies.
    struct Band {
        const char* name;
        int type;
        float q;
        float factor;
        std::vector<float> fcs;
    };
    QDomDocument document;
    ASSERT_TRUE(dj::audio::readConfigDocument(QLatin1String(dj::audio::kEqDocument), dj::audio::kMixerXmlFailure,
                                              document));
    for (const EqTypeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A type with one gain pair has one filter per frequency; the other types have two.
        const bool low = row.gains.size() == 1;
        const Band bands[] = {
            {"LowEQ", 6, 1.f, 0.97f, {row.lowFc}},
            {"MidEQ", 9, 2.f, 0.50f, low ? std::vector<float>{500.f} : std::vector<float>{500.f, 1000.f, 2000.f}},
            {"HighEQ", 8, 0.65f, 0.54f, {3200.f}},
        };
        const QDomElement eq = dj::audio::eqTypeElement(document.documentElement(), QLatin1String(row.name));
        for (const Band& band : bands) {
            SCOPED_TRACE(band.name);
            CAudioEffectChain effect(0);
            effect.LoadConfig(dj::audio::childNamed(eq, QLatin1String(band.name)), false);
            EXPECT_TRUE(effect.getAllwayEnabled());
            EXPECT_TRUE(effect.getHidden());
            EXPECT_TRUE(effect.getSmoothingEnabled());
            EXPECT_FLOAT_EQ(effect.getSmoothFactor(), band.factor);
            const std::vector<FxFilterPramEQ*> filters = eqFilters(effect);
            // The filter count is frequencies times gain pairs: normal MidEQ has 3 × 2 = 6
            // filters, and low MidEQ has 1 × 1 = 1.
            ASSERT_EQ(filters.size(), band.fcs.size() * row.gains.size());
            for (std::size_t i = 0; i < filters.size(); ++i) {
                // Filters run frequency by frequency, with one pair per frequency. In normal
                // MidEQ, filter 3 has fc 1000 (3 / 2 = 1) and gains -12 to 0 (3 % 2 = 1).
                const auto& gain = row.gains[i % row.gains.size()];
                expectEqFilter(*filters[i], EqFilterRow{band.name, band.type,
                                                        {{true, band.fcs[i / row.gains.size()], 20.f, 20000.f, false},
                                                         {true, band.q, 0.1f, 24.f, false},
                                                         {true, 0.f, gain.first, gain.second, true}}});
            }
        }
    }
    // "LOW" finds the low type, and an unknown name gives normal.
    EXPECT_EQ(dj::audio::eqTypeElement(document.documentElement(), QStringLiteral("LOW")).attribute(QStringLiteral("name")),
              QStringLiteral("low"));
    EXPECT_EQ(dj::audio::eqTypeElement(document.documentElement(), QStringLiteral("other")).attribute(QStringLiteral("name")),
              QStringLiteral("normal"));
}

// ---- sound through the documents -------------------------------------------

std::unique_ptr<CAudioEffectChain> eqBand(const char* type, const char* band)
{
    QDomDocument document;
    // Returns null if the equaliser document cannot be read.
    if (!dj::audio::readConfigDocument(QLatin1String(dj::audio::kEqDocument), dj::audio::kMixerXmlFailure, document))
        return nullptr;
    auto effect = std::make_unique<CAudioEffectChain>(0);
    // Loads one band of one equaliser type into a fresh chain.
    effect->LoadConfig(dj::audio::childNamed(dj::audio::eqTypeElement(document.documentElement(), QLatin1String(type)),
                                             QLatin1String(band)),
                       false);
    return effect;
}

TEST(EffectDocuments, LowPassMasterMapsItsReversedRange)
{
    EffectConfig config;
    CAudioEffectChain* lp = config.getEffect(config.getEffectIndex(QStringLiteral("LPFilter")));
    ASSERT_NE(lp, nullptr);
    // value(0) gives null on an empty list, which the next assert catches.
    FxFilterBase* head = lp->getFilterList().value(0);
    ASSERT_NE(head, nullptr);
    // Position 0 gives the top of the reversed range and 1000 gives the bottom, while 500 gives
    // 1000 Hz.
    for (auto [position, hz] : {std::pair{0.f, 6000.f}, {500.f, 1000.f}, {1000.f, 60.f}}) {
        head->SetEffectParam(0, position);
        EXPECT_FLOAT_EQ(head->GetParam(0), hz) << position;
    }
}

TEST(EffectDocuments, NormalLowBandResponseAtSixtyHertz)
{
    auto low = eqBand("normal", "LowEQ");
    ASSERT_NE(low, nullptr);
    const QVector<FxFilterBase*> filters = low->getFilterList();
    ASSERT_EQ(filters.size(), 2);
    // The two filters are cascaded, so their responses in dB add, and the pair's total at 60 Hz is
    // the sum over both.
    for (auto [position, db] : {std::pair{0.f, -37.1f}, {500.f, 0.f}, {1000.f, 12.3f}}) {
        // Only filter 0 has its effect parameter set.
        filters[0]->SetEffectParam(0, position);
        float sum = 0.f;
        for (FxFilterBase* f : filters)
            sum += static_cast<FxFilterPramEQ*>(f)->GetMagnitudeInDb(60.f);
        EXPECT_NEAR(sum, db, 0.05f) << position;
    }
}

// Runs `frames` of fixed noise through the chain of `effect` in one block.
std::vector<float> throughChain(CAudioEffectChain& effect, int frames)
{
    // Seed 7 gives every call the same noise, so the outputs of different chains compare sample by
    // sample.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    const auto n = static_cast<std::size_t>(frames);
    std::vector<float> l(n), r(n);
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
    float* planes[2] = {l.data(), r.data()};
    // Only the first filter runs, in place: the planes are both input and output.
    effect.getFilterList().first()->Process(planes, planes, frames);
    // The output holds the left channel followed by the right.
    l.insert(l.end(), r.begin(), r.end());
    return l;
}

TEST(EffectDocuments, EqTypeChangeReReadsInPlaceOrRefusesMoreFilters)
{
    QDomDocument document;
    ASSERT_TRUE(dj::audio::readConfigDocument(QLatin1String(dj::audio::kEqDocument), dj::audio::kMixerXmlFailure,
                                              document));
    const QDomElement lowType = dj::audio::eqTypeElement(document.documentElement(), QStringLiteral("low"));
    const QDomElement normalType = dj::audio::eqTypeElement(document.documentElement(), QStringLiteral("normal"));
    for (const char* band : {"LowEQ", "MidEQ", "HighEQ"}) {
        SCOPED_TRACE(band);
        // changed starts as normal and is updated to low, fresh is built as low, and normal stays
        // as the reference.
        auto changed = eqBand("normal", band);
        auto fresh = eqBand("low", band);
        auto normal = eqBand("normal", band);
        const QDomElement lowBand = dj::audio::childNamed(lowType, QLatin1String(band));
        // An update with fewer band children than filters is accepted, and the filter count is
        // kept.
        ASSERT_TRUE(changed->UpdateConfigWithNoFilterReload(lowBand, false));
        EXPECT_EQ(changed->getFilterList().size(), normal->getFilterList().size());
        for (CAudioEffectChain* e : {changed.get(), fresh.get(), normal.get()})
            e->getFilterList().first()->SetEffectParam(0, 0.f);
        const std::vector<float> expected = throughChain(*fresh, 2048);
        const std::vector<float> got = throughChain(*changed, 2048);
        const std::vector<float> withPairs = throughChain(*normal, 2048);
        double worst = 0.0;
        double pairDifference = 0.0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, double(std::fabs(got[i] - expected[i])));
            pairDifference = std::max(pairDifference, double(std::fabs(withPairs[i] - expected[i])));
        }
        // The updated first filter sounds like a freshly loaded low one.
        EXPECT_LT(worst, 1e-6);
        // The untouched normal band differs by more than 0.01, which shows that the update changed
        // something.
        EXPECT_GT(pairDifference, 0.01);

        // Captures debug lines only for the refused update; the handler is put back at the end of
        // each pass.
        DebugLines debug;
        // Giving a one-filter low band normal's two-filter band is refused; the band keeps its one
        // filter and one line is logged.
        EXPECT_FALSE(fresh->UpdateConfigWithNoFilterReload(dj::audio::childNamed(normalType, QLatin1String(band)),
                                                           false));
        EXPECT_EQ(fresh->getFilterList().size(), 1);
        EXPECT_EQ(debug.lines(),
                  QStringList{QStringLiteral("The settings received do not have the same filter count as the current effect")});
    }
}

class EffectDocumentsSound : public ChainStreamTest {};

TEST_F(EffectDocumentsSound, NoEffectActivatedLeavesTheAudioDry)
{
    EffectConfig config;
    CAudioEffectChain* master = config.getEffect(config.getEffectIndex(QStringLiteral("No Effect")));
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->getFilterList().isEmpty());
    // A copy of the empty master, activated with no fade.
    CAudioEffectChain copy(master, 1000);
    level = 0.25f;
    const snd::Handle stream = makeStream();
    copy.SetChannel(stream);
    copy.ActivateEffect(true, 0);
    std::vector<float> out(4410 * 2);
    read(stream, out);
    // With no filters, the 0.25 stream passes unchanged and the mix stays 0.
    for (float v : out)
        ASSERT_EQ(v, 0.25f);
    EXPECT_EQ(copy.getMix(), 0.f);
    // Detaches the copy from the stream before it goes out of scope.
    copy.SetChannel(0);
}

// ---- the shared reader's failures ------------------------------------------

TEST(EffectDocuments, ReaderReportsAFailedParseWithTheCallersLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray broken = "<effects>\n  <effect name=\"a\">\n</effects>\n";
    const QString path = writeFile(dir, "broken.xml", broken);
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument probe;
    // The same bytes parsed directly give the message, line and column of the expected log line.
    ASSERT_FALSE(probe.setContent(broken, &message, &line, &column));

    for (const char* failure : {dj::audio::kMixerXmlFailure, dj::audio::kPostFilteringXmlFailure}) {
        DebugLines debug;
        QDomDocument document;
        EXPECT_FALSE(dj::audio::readConfigDocument(path, failure, document));
        // One line per read: the caller's failure tag, the quoted message, then line and column.
        EXPECT_EQ(debug.lines(), QStringList{QStringLiteral("%1 \"%2\" %3 %4")
                                                 .arg(QLatin1String(failure), message)
                                                 .arg(line)
                                                 .arg(column)});
    }
    DebugLines debug;
    // A document that does not parse yields no effect and logs a single line.
    EXPECT_EQ(dj::audio::createEffectFromDocument(path, QStringLiteral("a"), 0, dj::audio::kPostFilteringXmlFailure),
              nullptr);
    EXPECT_EQ(debug.lines().size(), 1);
}

TEST(EffectDocuments, ReaderStopsAtTheFirstZeroByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes("<effects><effect name=\"PostFiltering\" priority=\"3\"/></effects>");
    // Bytes after the zero byte are never parsed, so the unclosed tag that follows causes no
    // error.
    bytes.append('\0');
    bytes.append("<garbage");
    const QString path = writeFile(dir, "zero.xml", bytes);
    std::unique_ptr<CAudioEffectChain> effect(
        dj::audio::createEffectFromDocument(path, QStringLiteral("PostFiltering"), 0, dj::audio::kPostFilteringXmlFailure));
    ASSERT_NE(effect, nullptr);
    // The priority is the document's 3, not the 0 passed in.
    EXPECT_EQ(effect->getPriority(), 3);
}

} // namespace
} // namespace effect_chain_test
