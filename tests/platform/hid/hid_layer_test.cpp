// The HID layer over the fake: opening by ids and serial, reports and read
// errors, time-outs waited outside the handle's lock, a reader and a writer
// on one handle, and hidapi itself without devices.
#include "platform/hid/fake_backend.h"
#include "platform/hid/hid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each test installs a fresh fake before it runs and removes it afterwards, so every test starts
// from a fake with no devices and no recorded writes.
class HidLayer : public ::testing::Test {
protected:
    void SetUp() override { hid::setBackend(fake); }
    void TearDown() override { hid::setBackend(nullptr); }
    std::shared_ptr<hid::FakeBackend> fake = std::make_shared<hid::FakeBackend>();
};

TEST_F(HidLayer, OpensByVendorProductAndSerial)
{
    // Both devices have the same vendor and product and differ only by serial, so the cases can
    // tell a serial match from a plain ids match.
    const int first = fake->addDevice(0x06f8, 0xb105, L"A1");
    const int second = fake->addDevice(0x06f8, 0xb105, L"B2");
    EXPECT_EQ(hid::hid_init(), 0);
    struct Case {
        unsigned short vendor, product;
        const wchar_t* serial;
        int device;  // -1: no handle
    };
    // A null serial opens the first device added with matching ids, and a serial picks its own
    // device. An unknown serial, product or vendor gives no handle, even when the serial belongs
    // to a device with other ids.
    const Case cases[] = {
        {0x06f8, 0xb105, nullptr, first}, {0x06f8, 0xb105, L"B2", second}, {0x06f8, 0xb105, L"C3", -1},
        {0x06f8, 0xb106, nullptr, -1},    {0x06f9, 0xb105, L"A1", -1},
    };
    const unsigned char report[] = {0x01, 0x7F};
    for (const Case& c : cases) {
        hid::hid_device* handle = hid::hid_open(c.vendor, c.product, c.serial);
        EXPECT_EQ(handle != nullptr, c.device >= 0) << c.vendor << ':' << c.product;
        if (!handle)
            continue;
        // hid_write returns the number of bytes written, here 2. The fake records each write
        // against the device the handle reached, which is how each case checks which device it
        // opened.
        EXPECT_EQ(hid::hid_write(handle, report, sizeof report), 2);
        EXPECT_EQ(fake->writes(c.device).size(), 1u);
        hid::hid_close(handle);
    }
    // A device that refuses to open gives a null handle even though its ids and serial match.
    // openHandles then shows that every handle opened above was closed and that the refused open
    // left none behind.
    fake->refuseOpen(first, true);
    EXPECT_EQ(hid::hid_open(0x06f8, 0xb105, L"A1"), nullptr);
    EXPECT_EQ(fake->openHandles(), 0);
    // hid_exit must reach the backend, so the fake reports itself no longer initialised.
    EXPECT_EQ(hid::hid_exit(), 0);
    EXPECT_FALSE(fake->initialised());
}

TEST_F(HidLayer, ReadsReportsErrorsAndTimeOuts)
{
    const int device = fake->addDevice(0x1234, 0x0001, L"");
    hid::hid_device* handle = hid::hid_open(0x1234, 0x0001, nullptr);
    ASSERT_NE(handle, nullptr);
    // In non-blocking mode, a zero time-out returns 0 at once when no report is waiting.
    EXPECT_EQ(hid::hid_set_nonblocking(handle, 1), 0);
    unsigned char data[4] = {};
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, 0), 0);

    // A 5 ms time-out with nothing queued still waits the full time before it returns 0.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, 5), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5));

    // The queue holds a six-byte report, then a failure, then a one-byte report. Reads take them
    // in that order, so the failure hits the second read, not the first.
    fake->sendReport(device, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    fake->failNextRead(device);
    fake->sendReport(device, {0x09});
    // The buffer holds 4 bytes, so the first read returns 4 and data[3] is the report's fourth
    // byte, 0x04. The last two bytes are not handed to the next read, which returns the queued
    // failure instead.
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, 5), 4) << "a report cut to the buffer";
    EXPECT_EQ(data[3], 0x04);
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, 5), -1);
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, 5), 1);
    EXPECT_EQ(data[0], 0x09);

    // The report arrives 20 ms later from another thread, so a time-out of -1 must block until it
    // comes rather than return 0.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fake->sendReport(device, {0x42});
    });
    EXPECT_EQ(hid::hid_read_timeout(handle, data, sizeof data, -1), 1) << "waits without limit";
    later.join();
    // A null handle makes both read and write fail with -1.
    EXPECT_EQ(hid::hid_read_timeout(nullptr, data, sizeof data, 0), -1);
    EXPECT_EQ(hid::hid_write(nullptr, data, 1), -1);
    hid::hid_close(handle);
}

TEST_F(HidLayer, AWriteNeverWaitsForARead)
{
    const int device = fake->addDevice(0x1234, 0x0002, L"S");
    hid::hid_device* handle = hid::hid_open(0x1234, 0x0002, L"S");
    ASSERT_NE(handle, nullptr);
    // The reader loops with 5 ms time-outs on the same handle the main thread writes to, so writes
    // are issued while reads are waiting.
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    std::thread reader([&] {
        unsigned char data[8];
        while (!stop) {
            if (hid::hid_read_timeout(handle, data, sizeof data, 5) > 0)
                ++reports;
        }
    });
    const unsigned char led[] = {0x80, 0x01, 0x7F};
    for (int i = 0; i < 500; ++i) {
        // Every 50th pass sends a report: i = 0, 50, …, 450 gives 10 reports, the count the loop
        // below waits for before it stops the reader.
        if (i % 50 == 0)
            fake->sendReport(device, {0x01, std::uint8_t(i & 0x7F)});
        EXPECT_EQ(hid::hid_write(handle, led, sizeof led), 3);
    }
    while (reports < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    reader.join();
    hid::hid_close(handle);
    // All 500 writes must be recorded while the reader keeps up its 5 ms waits, and no call may
    // run at the same time as another.
    EXPECT_EQ(fake->overlaps(), 0);
    EXPECT_EQ(fake->writes(device).size(), 500u);
    EXPECT_EQ(fake->longestReadWait(), 0) << "the read's time-out is not spent under the handle's lock";
}

TEST(HidLayerHidapi, FindsNoDeviceForUnknownIds)
{
    // A null backend selects hidapi itself. Init, an open that finds nothing and exit must all
    // succeed with no matching device present.
    hid::setBackend(nullptr);
    EXPECT_EQ(hid::hid_init(), 0);
    EXPECT_EQ(hid::hid_open(0x0000, 0x0001, nullptr), nullptr);
    EXPECT_EQ(hid::hid_exit(), 0);
}

}  // namespace
