// The drop zone: its channel by the channel rule, its id, its geometry; what
// it writes, lists and takes by name; its copies.
#include "skinxml/elements/dropzone.h"

#include "element_checks.h"

namespace {

using dj::model::dropzone;
using namespace element_checks;

// One table row: the XML read, the channel and id expected after reading, the geometry expected,
// and the canonical text that saved() should give.
struct DropzoneCase {
    const char* xml;
    int channel;
    int id;
    QRect geometry;
    const char* written;
};

// Each row is read, checked, written, and read into a new dropzone that must show the same
// channel, id and geometry. The named channel "active" reads as -1, but "Active" reads as 0. A
// non-numeric id, or one past INT_MAX, reads as 0. The older "chan" name counts only when "chann"
// is absent, even if "chann" is empty or unknown. Without size and pos the geometry is
// (-1,-1,-1,-1) and no children are written.
TEST(SkinDropzone, ReadsWritesAndReadsBack)
{
    const DropzoneCase cases[] = {
        {R"(<dropzone chann="active" id="3"/>)", -1, 3, QRect(-1, -1, -1, -1), "dropzone chann=active id=3"},
        {R"(<dropzone/>)", 0, 0, QRect(-1, -1, -1, -1), "dropzone chann=default id=0"},
        {R"(<dropzone id="x2"/>)", 0, 0, QRect(-1, -1, -1, -1), "dropzone chann=default id=0"},
        {R"(<dropzone id="-2" chan="1"/>)", 1, -2, QRect(-1, -1, -1, -1), "dropzone chann=1 id=-2"},
        {R"(<dropzone chann="" chan="default" id="2147483648"/>)", 0, 0, QRect(-1, -1, -1, -1),
         "dropzone chann=default id=0"},
        {R"(<dropzone chann="Active" chan="2"/>)", 0, 0, QRect(-1, -1, -1, -1), "dropzone chann=default id=0"},
        {R"(<dropzone chann="1001" id="7"><size width="30" height="20"/><pos x="+4" y="5"/></dropzone>)", 1001, 7,
         QRect(4, 5, 30, 20), "dropzone chann=1001 id=7 [size height=20 width=30] [pos x=4 y=5]"},
    };
    for (const DropzoneCase& c : cases) {
        SCOPED_TRACE(c.xml);
        auto element = loaded<dropzone>(QString::fromLatin1(c.xml));
        EXPECT_EQ(element->channel(), c.channel);
        EXPECT_EQ(element->id(), c.id);
        EXPECT_EQ(element->get_geometry(), c.geometry);
        EXPECT_EQ(saved(*element), QLatin1String(c.written));

        // reloaded() writes into a document and loads that text into a new dropzone, so these
        // checks show that nothing the getters report is lost in writing.
        auto again = reloaded(*element);
        EXPECT_EQ(again->channel(), c.channel);
        EXPECT_EQ(again->id(), c.id);
        EXPECT_EQ(again->get_geometry(), c.geometry);
    }
}

// A new dropzone starts with id 0, size 80x40 at (0,0) and channel 0, and it writes both geometry
// children. A loaded dropzone without a size element lists size -1x-1 instead.
TEST(SkinDropzone, ListsSetsAndCopiesItsFields)
{
    // Held calls release() at scope end; a count of 1 means this hold is the only reference.
    Held fresh(new dropzone);
    EXPECT_EQ(fresh->reference_count(), 1);
    // Never read: the constructor's values.
    EXPECT_EQ(recordLines(*fresh), QStringList({"id=0", "size=80x40", " pos=(0,0)", "chann=0"}));
    EXPECT_EQ(saved(*fresh), QLatin1String("dropzone chann=default id=0 [size height=40 width=80] [pos x=0 y=0]"));

    auto element = loaded<dropzone>(QStringLiteral(R"(<dropzone chann="2" id="9"><pos x="1" y="2"/></dropzone>)"));
    EXPECT_EQ(recordLines(*element), QStringList({"id=9", "size=-1x-1", " pos=(1,2)", "chann=2"}));

    // The id setter takes text and converts it. Names are case-sensitive, so "ID" is ignored.
    // "chan" is not a setter name either, so the id stays 12 and the channel stays 2.
    element->set_atribute(QStringLiteral("id"), QStringLiteral("12"));
    EXPECT_EQ(element->id(), 12);
    element->set_atribute(QStringLiteral("ID"), 5);
    element->set_atribute(QStringLiteral("chan"), 5);
    EXPECT_EQ(element->id(), 12);
    EXPECT_EQ(element->channel(), 2);
    expectEveryRecordSets(*element);

    // copy() hands back an element with one reference of its own. It must list and write exactly
    // what the original does after every field was changed above.
    Held copied(element->copy());
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(recordLines(*copied), recordLines(*element));
    EXPECT_EQ(saved(*copied), saved(*element));
}

}  // namespace
