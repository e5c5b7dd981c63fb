// The serial port on Linux and the other POSIX systems: a tty in raw
// mode, kept to this program by TIOCEXCL (which the superuser passes) and
// an exclusive flock (which it does not), and read through poll.
#include "serial_port.h"

#include "vna/vna.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

const int WRITE_BOUND_MS = 2000;
// How far up from a tty's device the USB device with its ids may be: the
// tty's interface, then the device.
const int USB_LEVELS = 4;
const size_t ID_TEXT_CAPACITY = 16;

void SetError(SerialError *error, int code, const char *name, const char *words, const char *detail)
{
    error->code = code;
    snprintf(error->message, sizeof error->message, "%s: %s%s%s", name, words, detail[0] ? ": " : "", detail);
}

// errno's words in the user's terms where the port is concerned.
void SetSystemError(SerialError *error, int code, const char *name, const char *doing)
{
    switch (code) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        SetError(error, ENOENT, name, "no such serial port", "");
        return;
    case EBUSY:
    case EWOULDBLOCK:
        SetError(error, EBUSY, name, "the port is busy: another program has it open", "");
        return;
    case EACCES:
    case EPERM:
        SetError(error, EACCES, name, "not allowed to open the port (is the user in the group that owns it?)", "");
        return;
    case EIO:
    case EPIPE:
        SetError(error, EIO, name, "the device went away", strerror(code));
        return;
    default:
        SetError(error, code, name, doing, strerror(code));
        return;
    }
}

bool MakeRaw(int fd)
{
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(tcflag_t)(CSTOPB | PARENB | CRTSCTS);
    settings.c_cflag = (settings.c_cflag & ~(tcflag_t)CSIZE) | CS8;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, B115200) != 0 || cfsetospeed(&settings, B115200) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// The hexadecimal id in the file, as sysfs writes it ("0483\n").
bool ReadUsbId(const char *directory, const char *file, uint16_t *id)
{
    char path[PATH_MAX + 32];
    snprintf(path, sizeof path, "%s/%s", directory, file);
    FILE *stream = fopen(path, "r");
    if (!stream)
        return false;
    char text[ID_TEXT_CAPACITY];
    bool read = fgets(text, sizeof text, stream) != NULL;
    fclose(stream);
    if (!read)
        return false;
    char *end;
    unsigned long value = strtoul(text, &end, 16);
    if (end == text || value > 0xFFFF)
        return false;
    *id = (uint16_t)value;
    return true;
}

// The USB ids of the device a tty belongs to, from its device link up.
bool TtyUsbIds(const char *sysfs, const char *tty, uint16_t *vendor, uint16_t *product)
{
    char link[PATH_MAX];
    snprintf(link, sizeof link, "%s/class/tty/%s/device", sysfs, tty);
    char directory[PATH_MAX];
    if (!realpath(link, directory))
        return false;
    for (int level = 0; level < USB_LEVELS; ++level) {
        if (ReadUsbId(directory, "idVendor", vendor) && ReadUsbId(directory, "idProduct", product))
            return true;
        char *slash = strrchr(directory, '/');
        if (!slash || slash == directory)
            return false;
        *slash = '\0';
    }
    return false;
}

const VnaFamily *FamilyOf(uint16_t vendor, uint16_t product)
{
    for (int i = 0; i < VNA_FAMILY_COUNT; ++i) {
        if (VNA_FAMILIES[i].usb_vendor == vendor && VNA_FAMILIES[i].usb_product == product)
            return &VNA_FAMILIES[i];
    }
    return NULL;
}

void AppendText(char *text, size_t capacity, const char *more)
{
    size_t length = strlen(text);
    if (length + 1 < capacity)
        snprintf(text + length, capacity - length, "%s", more);
}

// "USB ids 0483:5740 or 04b4:0008".
void AppendFamilyIds(char *text, size_t capacity)
{
    AppendText(text, capacity, "USB ids ");
    for (int i = 0; i < VNA_FAMILY_COUNT; ++i) {
        char id[ID_TEXT_CAPACITY];
        snprintf(id, sizeof id, "%s%04x:%04x", i == 0 ? "" : " or ", VNA_FAMILIES[i].usb_vendor,
                 VNA_FAMILIES[i].usb_product);
        AppendText(text, capacity, id);
    }
}

int CompareNames(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

}  // namespace

bool OpenSerialPort(SerialPort *port, const char *name, SerialError *error)
{
    snprintf(port->name, sizeof port->name, "%s", name);
    int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetSystemError(error, errno, name, "cannot open the port");
        return false;
    }
    if (!isatty(fd)) {
        close(fd);
        SetError(error, ENOTTY, name, "not a serial port", "");
        return false;
    }
    // A tty that cannot be exclusive is still one: the flock below keeps
    // another of these programs out.
    ioctl(fd, TIOCEXCL);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        ioctl(fd, TIOCNXCL);
        close(fd);
        SetSystemError(error, code, name, "cannot lock the port");
        return false;
    }
    if (!MakeRaw(fd)) {
        int code = errno;
        ioctl(fd, TIOCNXCL);
        close(fd);
        SetSystemError(error, code, name, "cannot set the port to raw 115200 8N1");
        return false;
    }
    // What a device sent before this program asked is not an answer.
    tcflush(fd, TCIOFLUSH);
    port->handle = fd;
    return true;
}

long ReadSerialPort(SerialPort *port, uint8_t *buffer, size_t capacity, int timeout_ms, SerialError *error)
{
    int fd = (int)port->handle;
    struct pollfd wait = {fd, POLLIN, 0};
    int ready = poll(&wait, 1, timeout_ms < 0 ? -1 : timeout_ms);
    if (ready < 0) {
        if (errno == EINTR)
            return 0;
        SetSystemError(error, errno, port->name, "cannot wait for the port");
        return -1;
    }
    if (ready == 0)
        return 0;
    ssize_t got = read(fd, buffer, capacity);
    if (got > 0)
        return (long)got;
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // Ready and yet nothing to read: the other end hung up.
    SetSystemError(error, got == 0 ? EIO : errno, port->name, "cannot read the port");
    return -1;
}

bool WriteSerialPort(SerialPort *port, const uint8_t *bytes, size_t length, SerialError *error)
{
    int fd = (int)port->handle;
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= (size_t)written;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            SetSystemError(error, errno, port->name, "cannot write to the port");
            return false;
        }
        struct pollfd wait = {fd, POLLOUT, 0};
        if (poll(&wait, 1, WRITE_BOUND_MS) == 0) {
            SetError(error, ETIMEDOUT, port->name, "the port takes nothing more", "");
            return false;
        }
    }
    return true;
}

void CloseSerialPort(SerialPort *port)
{
    int fd = (int)port->handle;
    // The exclusive mode outlives this descriptor while another holds the
    // tty open.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool FindVnaPortUnder(const char *sysfs, const char *devices, SerialPortFound *found, SerialError *error)
{
    char directory[PATH_MAX];
    snprintf(directory, sizeof directory, "%s/class/tty", sysfs);
    char names[64][NAME_MAX + 1];
    const char *order[64];
    int count = 0;
    DIR *listing = opendir(directory);
    if (listing) {
        for (struct dirent *entry = readdir(listing); entry && count < 64; entry = readdir(listing)) {
            uint16_t vendor, product;
            if (entry->d_name[0] != '.' && TtyUsbIds(sysfs, entry->d_name, &vendor, &product)) {
                snprintf(names[count], sizeof names[count], "%s", entry->d_name);
                order[count] = names[count];
                ++count;
            }
        }
        closedir(listing);
    }
    // The same port first each time, whatever order the directory lists.
    qsort(order, (size_t)count, sizeof order[0], CompareNames);
    char seen[SERIAL_MESSAGE_CAPACITY] = "";
    for (int i = 0; i < count; ++i) {
        uint16_t vendor, product;
        TtyUsbIds(sysfs, order[i], &vendor, &product);
        const VnaFamily *family = FamilyOf(vendor, product);
        if (family) {
            snprintf(found->name, sizeof found->name, "%s/%s", devices, order[i]);
            found->usb_vendor = vendor;
            found->usb_product = product;
            found->family = family->name;
            return true;
        }
        char port[NAME_MAX + 32];
        snprintf(port, sizeof port, "%s%s/%s (%04x:%04x)", seen[0] ? ", " : "", devices, order[i], vendor, product);
        AppendText(seen, sizeof seen, port);
    }
    char words[SERIAL_MESSAGE_CAPACITY] = "no VNA found by its ";
    AppendFamilyIds(words, sizeof words);
    AppendText(words, sizeof words, count == 0 ? "; no USB serial port is there" : "; the USB serial ports are ");
    AppendText(words, sizeof words, seen);
    SetError(error, ENOENT, SERIAL_AUTO_NAME, words, "");
    return false;
}

bool FindVnaPort(SerialPortFound *found, SerialError *error)
{
    return FindVnaPortUnder("/sys", "/dev", found, error);
}

int64_t SerialClockMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int64_t SerialClockUs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}
