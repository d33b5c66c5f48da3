/*
 * Answers whether a path lies on a removable disk by asking libudev about the block device whose
 * number `stat` reports for the path's file system. GetDriveType checks that the path exists, then
 * calls the installed probe, or isOnRemovableDisk when none is set. The probe pointer is atomic,
 * so it can be swapped and read from different threads without a torn value.
 */
#include "library/db/drive_type.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <libudev.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>

namespace dj::dbase {

namespace {

// Null means the system probe, isOnRemovableDisk, is used.
std::atomic<RemovableProbe> g_probe{nullptr};

// One deleter for both udev handle types, so each unique_ptr releases its object with the matching
// unref call.
struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// A null device (for example, no parent disk was found) gives false. Only a value whose text
// starts with '1' counts.
bool attributeIsOne(udev_device* device, const char* name)
{
    const char* value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value && value[0] == '1';
}

// The block device itself (a partition) or the whole disk it belongs to says
// it is removable, or one of them hangs on a USB or MMC bus.
bool removableBlockDevice(udev_device* device)
{
    // Parents found this way belong to `device` and are not unreferenced separately. For a whole
    // disk there is no "disk" parent, and only the device's own attribute counts.
    udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
    return attributeIsOne(device, "removable") || attributeIsOne(disk, "removable")
        || udev_device_get_parent_with_subsystem_devtype(device, "usb", nullptr)
        || udev_device_get_parent_with_subsystem_devtype(device, "mmc", nullptr);
}

} // namespace

bool isOnRemovableDisk(const QString& path)
{
    struct stat info {};
    // `st_dev` is the device of the file system holding the path, not the file's own. A failed
    // stat gives false.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const std::unique_ptr<udev, UdevUnref> context(udev_new());
    if (!context)
        return false;
    const std::unique_ptr<udev_device, UdevUnref> device(
        udev_device_new_from_devnum(context.get(), 'b', info.st_dev));
    return device && removableBlockDevice(device.get());
}

RemovableProbe setRemovableProbe(RemovableProbe probe)
{
    return g_probe.exchange(probe);
}

int GetDriveType(QString path)
{
    if (!QFileInfo::exists(path))
        return -1;
    const RemovableProbe probe = g_probe.load();
    // A missing path gives -1 without calling any probe.
    return (probe ? probe : &isOnRemovableDisk)(path) ? 1 : 0;
}

} // namespace dj::dbase
