#pragma once
// Where a control's value sits in a HID report: the report id (the report's
// first byte), the report length in bytes (for output reports), and the
// field's bit offset and bit length. The setters store what they are given.
namespace dj {

class HidMessage {
public:
    void setReportID(int id) { reportID = id; }
    void setReportLength(int length) { reportLength = length; }
    void setBitOffeset(int offset) { bitOffeset = offset; }
    void setBitLength(int length) { bitLength = length; }

    int getReportID() const { return reportID; }
    int getReportLength() const { return reportLength; }
    int getBitOffeset() const { return bitOffeset; }
    int getBitLength() const { return bitLength; }

    // A field exists: a length above 0 at an offset and report id of 0 or more.
    bool isValid() const { return bitLength > 0 && bitOffeset >= 0 && reportID >= 0; }

    bool operator==(const HidMessage&) const = default;

private:
    int reportID = -1;
    int reportLength = 0;
    int bitOffeset = -1;
    int bitLength = 0;
};

}  // namespace dj
