// The serial port on Windows: a COM port opened with no sharing (so one
// another program has is refused as busy), its timeouts set so that a
// read returns what has come or waits up to its bound for the first byte.
// `auto` reads the system's list of serial ports: SetupAPI's ports with
// their hardware ids (USB\VID_0483&PID_5740...) and the names they were
// given, or, where SetupAPI lists none, the SERIALCOMM key's names alone.
// Both DLLs are every Windows's, and are loaded only for `auto`, so the
// program imports nothing beyond kernel32 for them. No printf: mingw's
// would bring its x87 floating-point code into the program.
#include "serial_port.h"

#include "vna/vna.h"

#include <windows.h>
#include <setupapi.h>

#include "num/text_append.h"

#include <errno.h>
#include <string.h>

namespace {

const DWORD WRITE_BOUND_MS = 2000;
const DWORD QUEUE_BYTES = 4096;
// A pause this long ends a read: a device's answer comes in USB packets
// far closer together.
const DWORD READ_PAUSE_MS = 5;
// A long wait is cut into slices this long, so that a device unplugged
// during it is noticed soon: a read then finds nothing, and the port's
// error state cannot be had.
const int64_t READ_SLICE_MS = 250;
const char DEVICE_PREFIX[] = "\\\\.\\";
// GUID_DEVINTERFACE_COMPORT, written out so that no import library is
// needed for it.
const GUID COM_PORT_INTERFACE = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
const size_t HARDWARE_ID_CAPACITY = 1024;
const char SERIALCOMM_KEY[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

typedef HDEVINFO(WINAPI *GetClassDevsFunction)(const GUID *, PCSTR, HWND, DWORD);
typedef BOOL(WINAPI *EnumDeviceInfoFunction)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
typedef BOOL(WINAPI *GetRegistryPropertyFunction)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD);
typedef HKEY(WINAPI *OpenDevRegKeyFunction)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, DWORD, DWORD, REGSAM);
typedef BOOL(WINAPI *DestroyInfoListFunction)(HDEVINFO);
typedef LONG(WINAPI *RegQueryValueExFunction)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
typedef LONG(WINAPI *RegCloseKeyFunction)(HKEY);
typedef LONG(WINAPI *RegOpenKeyExFunction)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
typedef LONG(WINAPI *RegEnumValueFunction)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);

struct Registry {
    RegQueryValueExFunction query_value;
    RegCloseKeyFunction close_key;
    RegOpenKeyExFunction open_key;
    RegEnumValueFunction enum_value;
};

struct SetupApi {
    GetClassDevsFunction get_class_devs;
    EnumDeviceInfoFunction enum_device_info;
    GetRegistryPropertyFunction get_registry_property;
    OpenDevRegKeyFunction open_dev_reg_key;
    DestroyInfoListFunction destroy_info_list;
};

void AppendText(char *text, size_t capacity, const char *more)
{
    AppendBounded(text, capacity, strlen(text), more);
}

void AppendWhole(char *text, size_t capacity, unsigned long value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[sizeof digits - 1 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    AppendBounded(text, capacity, strlen(text), digits + sizeof digits - count, count);
}

// "0483:5740", as Linux writes USB ids.
void AppendUsbId(char *text, size_t capacity, uint16_t vendor, uint16_t product)
{
    static const char HEX[] = "0123456789abcdef";
    char id[10];
    for (int i = 0; i < 4; ++i) {
        id[i] = HEX[(vendor >> (12 - 4 * i)) & 0xF];
        id[5 + i] = HEX[(product >> (12 - 4 * i)) & 0xF];
    }
    id[4] = ':';
    id[9] = '\0';
    AppendText(text, capacity, id);
}

void SetError(SerialError *error, int code, const char *name, const char *words)
{
    error->code = code;
    error->message[0] = '\0';
    AppendText(error->message, sizeof error->message, name);
    AppendText(error->message, sizeof error->message, ": ");
    AppendText(error->message, sizeof error->message, words);
}

// A Windows error in errno's terms, in the user's words.
void SetSystemError(SerialError *error, DWORD system_error, const char *name, const char *doing)
{
    switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        SetError(error, ENOENT, name, "no such serial port");
        return;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A COM port in use is refused as access denied.
        SetError(error, EBUSY, name, "the port is busy: another program has it open");
        return;
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_INVALID_HANDLE:
        SetError(error, EIO, name, "the device went away");
        return;
    default: {
        char words[SERIAL_MESSAGE_CAPACITY / 2] = "";
        AppendText(words, sizeof words, doing);
        AppendText(words, sizeof words, " (Windows error ");
        AppendWhole(words, sizeof words, system_error);
        AppendText(words, sizeof words, ")");
        SetError(error, EIO, name, words);
        return;
    }
    }
}

HANDLE PortHandle(const SerialPort *port)
{
    return (HANDLE)port->handle;
}

bool SetRaw(HANDLE handle)
{
    DCB settings;
    memset(&settings, 0, sizeof settings);
    settings.DCBlength = sizeof settings;
    if (!GetCommState(handle, &settings))
        return false;
    settings.BaudRate = CBR_115200;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    // A USB CDC device may send only while the host says it is there.
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fNull = FALSE;
    settings.fAbortOnError = FALSE;
    return SetCommState(handle, &settings) != 0;
}

// "USB\VID_0483&PID_5740&REV_0200": the hexadecimal after key.
bool HexAfter(const char *text, const char *key, uint16_t *value)
{
    const char *at = strstr(text, key);
    if (!at)
        return false;
    at += strlen(key);
    unsigned result = 0;
    for (int i = 0; i < 4; ++i) {
        char c = at[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        result = result * 16 + (unsigned)digit;
    }
    *value = (uint16_t)result;
    return true;
}

const VnaFamily *FamilyOf(uint16_t vendor, uint16_t product)
{
    for (int i = 0; i < VNA_FAMILY_COUNT; ++i) {
        if (VNA_FAMILIES[i].usb_vendor == vendor && VNA_FAMILIES[i].usb_product == product)
            return &VNA_FAMILIES[i];
    }
    return NULL;
}

bool LoadRegistry(Registry *registry)
{
    HMODULE library = LoadLibraryA("advapi32.dll");
    if (!library)
        return false;
    registry->query_value = (RegQueryValueExFunction)(void *)GetProcAddress(library, "RegQueryValueExA");
    registry->close_key = (RegCloseKeyFunction)(void *)GetProcAddress(library, "RegCloseKey");
    registry->open_key = (RegOpenKeyExFunction)(void *)GetProcAddress(library, "RegOpenKeyExA");
    registry->enum_value = (RegEnumValueFunction)(void *)GetProcAddress(library, "RegEnumValueA");
    return registry->query_value && registry->close_key && registry->open_key && registry->enum_value;
}

bool LoadSetupApi(SetupApi *api)
{
    HMODULE library = LoadLibraryA("setupapi.dll");
    if (!library)
        return false;
    api->get_class_devs = (GetClassDevsFunction)(void *)GetProcAddress(library, "SetupDiGetClassDevsA");
    api->enum_device_info = (EnumDeviceInfoFunction)(void *)GetProcAddress(library, "SetupDiEnumDeviceInfo");
    api->get_registry_property =
        (GetRegistryPropertyFunction)(void *)GetProcAddress(library, "SetupDiGetDeviceRegistryPropertyA");
    api->open_dev_reg_key = (OpenDevRegKeyFunction)(void *)GetProcAddress(library, "SetupDiOpenDevRegKey");
    api->destroy_info_list = (DestroyInfoListFunction)(void *)GetProcAddress(library, "SetupDiDestroyDeviceInfoList");
    return api->get_class_devs && api->enum_device_info && api->get_registry_property && api->open_dev_reg_key &&
           api->destroy_info_list;
}

// The string value of a key, terminated.
bool QueryString(const Registry *registry, HKEY key, const char *value, char *text, DWORD capacity)
{
    DWORD type = 0, size = capacity - 1;
    if (registry->query_value(key, value, NULL, &type, (LPBYTE)text, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    text[size < capacity ? size : capacity - 1] = '\0';
    return true;
}

// SetupAPI's ports: the first whose ids are a family's is found; the
// others are named in seen.
bool FindThroughSetupApi(const Registry *registry, SerialPortFound *found, char *seen, size_t seen_capacity,
                         int *ports)
{
    SetupApi api;
    if (!LoadSetupApi(&api))
        return false;
    HDEVINFO devices = api.get_class_devs(&COM_PORT_INTERFACE, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (devices == INVALID_HANDLE_VALUE)
        return false;
    bool result = false;
    SP_DEVINFO_DATA device;
    device.cbSize = sizeof device;
    for (DWORD i = 0; !result && api.enum_device_info(devices, i, &device); ++i) {
        char ids[HARDWARE_ID_CAPACITY] = "";
        char name[SERIAL_NAME_CAPACITY] = "";
        api.get_registry_property(devices, &device, SPDRP_HARDWAREID, NULL, (PBYTE)ids, sizeof ids - 2, NULL);
        HKEY key = api.open_dev_reg_key(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key != INVALID_HANDLE_VALUE) {
            QueryString(registry, key, "PortName", name, sizeof name);
            registry->close_key(key);
        }
        if (name[0] == '\0')
            continue;
        ++*ports;
        uint16_t vendor = 0, product = 0;
        bool usb = HexAfter(ids, "VID_", &vendor) && HexAfter(ids, "PID_", &product);
        const VnaFamily *family = usb ? FamilyOf(vendor, product) : NULL;
        if (family) {
            AppendBounded(found->name, sizeof found->name, 0, name);
            found->usb_vendor = vendor;
            found->usb_product = product;
            found->family = family->name;
            result = true;
            break;
        }
        AppendText(seen, seen_capacity, seen[0] ? ", " : "");
        AppendText(seen, seen_capacity, name);
        if (usb) {
            AppendText(seen, seen_capacity, " (");
            AppendUsbId(seen, seen_capacity, vendor, product);
            AppendText(seen, seen_capacity, ")");
        }
    }
    api.destroy_info_list(devices);
    return result;
}

// The names alone, from the key every Windows keeps of its serial ports.
void ListSerialComm(const Registry *registry, char *seen, size_t seen_capacity, int *ports)
{
    HKEY key;
    if (registry->open_key(HKEY_LOCAL_MACHINE, SERIALCOMM_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char value[SERIAL_NAME_CAPACITY];
        char name[SERIAL_NAME_CAPACITY];
        DWORD value_size = sizeof value, name_size = sizeof name - 1, type = 0;
        if (registry->enum_value(key, i, value, &value_size, NULL, &type, (LPBYTE)name, &name_size) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        name[name_size < sizeof name ? name_size : sizeof name - 1] = '\0';
        ++*ports;
        AppendText(seen, seen_capacity, seen[0] ? ", " : "");
        AppendText(seen, seen_capacity, name);
    }
    registry->close_key(key);
}

}  // namespace

bool OpenSerialPort(SerialPort *port, const char *name, SerialError *error)
{
    AppendBounded(port->name, sizeof port->name, 0, name);
    char path[SERIAL_NAME_CAPACITY + sizeof DEVICE_PREFIX] = "";
    if (strncmp(name, DEVICE_PREFIX, sizeof DEVICE_PREFIX - 1) != 0)
        AppendText(path, sizeof path, DEVICE_PREFIX);
    AppendText(path, sizeof path, name);
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        SetSystemError(error, GetLastError(), name, "cannot open the port");
        return false;
    }
    SetupComm(handle, QUEUE_BYTES, QUEUE_BYTES);
    if (!SetRaw(handle)) {
        CloseHandle(handle);
        SetError(error, ENOTTY, name, "not a serial port");
        return false;
    }
    // What a device sent before this program asked is not an answer.
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    port->handle = (intptr_t)handle;
    return true;
}

// A read returns once the bytes that came pause for the interval, or
// when the bound passes with none. (The documented MAXDWORD form, "return
// at once with what came", Wine takes as "wait out the bound".)
long ReadSerialPort(SerialPort *port, uint8_t *buffer, size_t capacity, int timeout_ms, SerialError *error)
{
    HANDLE handle = PortHandle(port);
    int64_t until = timeout_ms < 0 ? -1 : SerialClockMs() + timeout_ms;
    for (;;) {
        int64_t left = until < 0 ? READ_SLICE_MS : until - SerialClockMs();
        COMMTIMEOUTS timeouts;
        timeouts.ReadIntervalTimeout = READ_PAUSE_MS;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = (DWORD)(left < 1 ? 1 : left < READ_SLICE_MS ? left : READ_SLICE_MS);
        timeouts.WriteTotalTimeoutMultiplier = 0;
        timeouts.WriteTotalTimeoutConstant = WRITE_BOUND_MS;
        DWORD got = 0;
        if (!SetCommTimeouts(handle, &timeouts) || !ReadFile(handle, buffer, (DWORD)capacity, &got, NULL)) {
            SetSystemError(error, GetLastError(), port->name, "cannot read the port");
            return -1;
        }
        if (got > 0)
            return (long)got;
        DWORD errors;
        COMSTAT state;
        if (!ClearCommError(handle, &errors, &state)) {
            SetSystemError(error, GetLastError(), port->name, "cannot read the port");
            return -1;
        }
        if (until >= 0 && SerialClockMs() >= until)
            return 0;
    }
}

bool WriteSerialPort(SerialPort *port, const uint8_t *bytes, size_t length, SerialError *error)
{
    HANDLE handle = PortHandle(port);
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, (DWORD)length, &written, NULL)) {
            SetSystemError(error, GetLastError(), port->name, "cannot write to the port");
            return false;
        }
        if (written == 0) {
            SetError(error, ETIMEDOUT, port->name, "the port takes nothing more");
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

void CloseSerialPort(SerialPort *port)
{
    CloseHandle(PortHandle(port));
}

bool FindVnaPortUnder(const char *, const char *, SerialPortFound *found, SerialError *error)
{
    return FindVnaPort(found, error);
}

bool FindVnaPort(SerialPortFound *found, SerialError *error)
{
    char seen[SERIAL_MESSAGE_CAPACITY / 2] = "";
    int ports = 0;
    Registry registry;
    bool registry_loaded = LoadRegistry(&registry);
    if (registry_loaded && FindThroughSetupApi(&registry, found, seen, sizeof seen, &ports))
        return true;
    if (registry_loaded && ports == 0)
        ListSerialComm(&registry, seen, sizeof seen, &ports);
    char words[SERIAL_MESSAGE_CAPACITY] = "no VNA found by its USB ids ";
    for (int i = 0; i < VNA_FAMILY_COUNT; ++i) {
        AppendText(words, sizeof words, i == 0 ? "" : " or ");
        AppendUsbId(words, sizeof words, VNA_FAMILIES[i].usb_vendor, VNA_FAMILIES[i].usb_product);
    }
    AppendText(words, sizeof words, ports == 0 ? "; the system lists no serial port" : "; the system's serial ports are ");
    AppendText(words, sizeof words, seen);
    SetError(error, ENOENT, SERIAL_AUTO_NAME, words);
    return false;
}

int64_t SerialClockMs()
{
    return (int64_t)GetTickCount64();
}

// The counter's frequency is fixed at boot; its ticks are split in whole
// seconds and the rest so that the product stays within 64 bits.
int64_t SerialClockUs()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    int64_t seconds = count.QuadPart / frequency.QuadPart;
    int64_t rest = count.QuadPart % frequency.QuadPart;
    return seconds * 1000000 + rest * 1000000 / frequency.QuadPart;
}
