// The song position element: its type table, older names and the older
// "cues" child, its file form read, written and read back, its records and
// its copies.
#include "skinxml/elements/skin_element_checks.h"

#include "skinxml/elements/songpos.h"

namespace {

using dj::model::songpos;
namespace elem = element_test;

// Gives every child and attribute once. deck-mask is relative (+1,+2) to pos (5,6), so its record
// reads (6,8).
const QString kFullSongpos = QStringLiteral(
    "<songpos chann='1' type='circular'><size width='200' height='20'/><pos x='5' y='6'/>"
    "<song-not-played-min x='1' y='2'/><song-not-played-max x='3' y='4'/><song-played-min x='5' y='6'/>"
    "<song-played-max x='7' y='8'/><deck-mask x='+1' y='+2'/><cue-size width='12' height='13'/>"
    "<cue-normal x='10' y='11'/><cue-hover x='12' y='13'/><cue-pushed x='14' y='15'/><cue-mask x='16' y='17'/>"
    "<pos-indicator-size width='3' height='20'/><pos-indicator x='18' y='19'/></songpos>");

// Records in order. The indented lines sit under size, cue-size and pos-indicator-size, and type=1
// is the circular row of the three-name table.
const QStringList kFullSongposRecords = {
    QStringLiteral("chann=1"),
    QStringLiteral("type=1 enum enumNames:waveform|circular|waveform_color"),
    QStringLiteral("size=200x20"),
    QStringLiteral("  pos=(5,6)"),
    QStringLiteral("  song-not-played-min=(1,2)"),
    QStringLiteral("  song-not-played-max=(3,4)"),
    QStringLiteral("  song-played-min=(5,6)"),
    QStringLiteral("  song-played-max=(7,8)"),
    QStringLiteral("  deck-mask=(6,8)"),
    QStringLiteral("cue-size=12x13"),
    QStringLiteral("  cue-normal=(10,11)"),
    QStringLiteral("  cue-hover=(12,13)"),
    QStringLiteral("  cue-pushed=(14,15)"),
    QStringLiteral("  cue-mask=(16,17)"),
    QStringLiteral("pos-indicator-size=3x20"),
    QStringLiteral("  pos-indicator=(18,19)"),
};

TEST(SongposElement, EveryAttributeReadsBackAfterOneWrite)
{
    const elem::Owned<songpos> element = elem::loaded<songpos>(kFullSongpos);
    // The records of the first read and of the reread must both equal the table above, and so must
    // the canonical texts of the two.
    EXPECT_EQ(elem::recordText(*element), kFullSongposRecords);
    const elem::Owned<songpos> again = elem::reloaded<songpos>(*element);
    EXPECT_EQ(elem::recordText(*again), kFullSongposRecords);
    EXPECT_EQ(elem::canonical(*again), elem::canonical(*element));
    // The first canonical line holds the element's own attributes: the channel as a number and the
    // type by name.
    EXPECT_EQ(elem::canonical(*element).first(), QStringLiteral("songpos chann=1 type=circular"));
}

TEST(SongposElement, TypeNamesAreComparedExactly)
{
    const struct {
        const char* type;
        int expected;
    } cases[] = {{"waveform", 0}, {"circular", 1}, {"waveform_color", 2}, {"Circular", 0}, {"", 0}, {"3", 0}};
    for (const auto& row : cases) {
        const elem::Owned<songpos> element =
            elem::loaded<songpos>(QStringLiteral("<songpos type='%1'/>").arg(QLatin1String(row.type)));
        EXPECT_EQ(element->type(), row.expected) << row.type;
    }
    const elem::Owned<songpos> element = elem::loaded<songpos>(QStringLiteral("<songpos type='waveform_color'/>"));
    // Loading an element with no type attribute leaves the type loaded before (2) in place.
    element->load(QDomDocument().createElement(QStringLiteral("songpos")));
    EXPECT_EQ(element->type(), 2);  // a missing type keeps the type
}

TEST(SongposElement, ChannelsOlderNamesAndTheOlderCuesChild)
{
    // The rows are: an empty element, with channel 0 and every point (-1,-1); an empty chann
    // falling back to chan "active" (-1), with down, volume and selected filling the first three
    // song pictures; chann "Active" reading 0, with the cues child's up, over, down, clipmask and
    // size replacing cue-normal (7,7); and a row where cue-size is given, where the cues child is
    // not used and cue-normal stays (7,7).
    const struct {
        const char* xml;
        const char* records;  // "|"-joined records without the type and the geometry
    } cases[] = {
        {"<songpos/>", "chann=0|song-not-played-min=(-1,-1)|song-not-played-max=(-1,-1)|song-played-min=(-1,-1)|"
                       "song-played-max=(-1,-1)|deck-mask=(-1,-1)|cue-size=-1x-1|cue-normal=(-1,-1)|"
                       "cue-hover=(-1,-1)|cue-pushed=(-1,-1)|cue-mask=(-1,-1)|pos-indicator-size=-1x-1|"
                       "pos-indicator=(-1,-1)"},
        {"<songpos chann='' chan='active'><down x='1' y='1'/><volume x='2' y='2'/><selected x='3' y='3'/>"
         "<volumeselected x='4' y='4'/><song-played-max x='9' y='9'/></songpos>",
         "chann=-1|song-not-played-min=(1,1)|song-not-played-max=(2,2)|song-played-min=(3,3)|"
         "song-played-max=(9,9)|deck-mask=(-1,-1)|cue-size=-1x-1|cue-normal=(-1,-1)|cue-hover=(-1,-1)|"
         "cue-pushed=(-1,-1)|cue-mask=(-1,-1)|pos-indicator-size=-1x-1|pos-indicator=(-1,-1)"},
        {"<songpos chann='Active'><cue-normal x='7' y='7'/><cues><up x='1' y='2'/><over x='3' y='4'/>"
         "<down x='5' y='6'/><clipmask x='7' y='8'/><size width='12' height='12'/></cues></songpos>",
         "chann=0|song-not-played-min=(-1,-1)|song-not-played-max=(-1,-1)|song-played-min=(-1,-1)|"
         "song-played-max=(-1,-1)|deck-mask=(-1,-1)|cue-size=12x12|cue-normal=(1,2)|cue-hover=(3,4)|"
         "cue-pushed=(5,6)|cue-mask=(7,8)|pos-indicator-size=-1x-1|pos-indicator=(-1,-1)"},
        {"<songpos chann='4'><cue-size width='0' height='9'/><cue-normal x='7' y='7'/><cues><up x='1' y='2'/>"
         "<size width='12' height='12'/></cues><pos-indicator-size width='0' height='5'/></songpos>",
         "chann=4|song-not-played-min=(-1,-1)|song-not-played-max=(-1,-1)|song-played-min=(-1,-1)|"
         "song-played-max=(-1,-1)|deck-mask=(-1,-1)|cue-size=0x9|cue-normal=(7,7)|cue-hover=(-1,-1)|"
         "cue-pushed=(-1,-1)|cue-mask=(-1,-1)|pos-indicator-size=0x5|pos-indicator=(-1,-1)"},
    };
    // Each row is compared as one "|"-joined string, so a mismatch shows the whole record list.
    for (const auto& row : cases) {
        const elem::Owned<songpos> element = elem::loaded<songpos>(QString::fromLatin1(row.xml));
        QStringList lines = elem::recordText(*element);
        // The records begin chann, type, size, pos. Removing index 1 leaves chann, size, pos, so
        // keeping index 0 and everything from index 3 drops size and pos.
        lines.removeAt(1);                       // type
        lines = lines.mid(0, 1) + lines.mid(3);  // size and pos
        // Trimming removes the indentation of sub-records so they match the flat strings in the
        // rows.
        for (QString& line : lines)
            line = line.trimmed();
        EXPECT_EQ(lines.join(u'|'), QString::fromLatin1(row.records)) << row.xml;
    }
}

TEST(SongposElement, TheWriterLeavesOutOlderNamesAndEmptyValues)
{
    // The older down is written as song-not-played-min, and the cues child as cue-size and
    // cue-normal. deck-mask with a negative x and pos-indicator-size with zero width are not
    // written at all.
    const elem::Owned<songpos> element = elem::loaded<songpos>(
        QStringLiteral("<songpos><down x='1' y='1'/><cues><up x='1' y='2'/><size width='12' height='12'/></cues>"
                       "<deck-mask x='-1' y='7'/><pos-indicator-size width='0' height='5'/></songpos>"));
    const QStringList expected = {
        QStringLiteral("songpos chann=default type=waveform"),
        QStringLiteral("  song-not-played-min x=1 y=1"),
        QStringLiteral("  cue-size height=12 width=12"),
        QStringLiteral("  cue-normal x=1 y=2"),
    };
    EXPECT_EQ(elem::canonical(*element), expected);
    // A new element keeps its 15 x 15 cue size until it loads.
    const elem::Owned<songpos> made(new songpos());
    // A freshly made element has a 15 x 15 cue size, which the loads above replace.
    EXPECT_TRUE(elem::canonical(*made).contains(QStringLiteral("  cue-size height=15 width=15")));
}

TEST(SongposElement, ATypeOutsideTheTableIsNamedAsTheDefault)
{
    const elem::Owned<songpos> element = elem::loaded<songpos>(kFullSongpos);
    // Type 2 is written by its table name.
    element->set_atribute(QStringLiteral("type"), 2);
    EXPECT_EQ(elem::canonical(*element).first(), QStringLiteral("songpos chann=1 type=waveform_color"));
    // "Type" differs in letter case, so it is ignored and the type stays 2.
    element->set_atribute(QStringLiteral("Type"), 1);
    EXPECT_EQ(element->type(), 2);
    element->set_atribute(QStringLiteral("type"), 7);
    EXPECT_EQ(element->type(), 7);  // kept as given
    // Type 7 is kept in the field but has no table row. The writer names it "waveform", and the
    // record shows 0.
    EXPECT_EQ(elem::canonical(*element).first(), QStringLiteral("songpos chann=1 type=waveform"));
    EXPECT_EQ(elem::recordText(*element)[1], QStringLiteral("type=0 enum enumNames:waveform|circular|waveform_color"));
}

TEST(SongposElement, EachRecordSetsItsOwnField)
{
    const elem::Owned<songpos> element = elem::loaded<songpos>(kFullSongpos);
    // Checks that setting each listed record changes only its own field.
    elem::expectEachRecordSetsItsOwnField(*element);
}

TEST(SongposElement, ACopyEqualsTheOriginalAndOwnsOneReference)
{
    const elem::Owned<songpos> element = elem::loaded<songpos>(kFullSongpos);
    // copy() returns a control. It must be a songpos, hold exactly one reference, and match the
    // original in records and written text.
    const elem::Owned<dj::model::control> copied(element->copy());
    ASSERT_NE(dynamic_cast<songpos*>(copied.get()), nullptr);
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(elem::recordText(*copied), kFullSongposRecords);
    EXPECT_EQ(elem::canonical(*copied), elem::canonical(*element));
}

}  // namespace
