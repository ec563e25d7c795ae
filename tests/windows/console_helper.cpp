// console_helper.exe: starts a Windows program on the console it runs on
// itself, for the tests under wine, and does to that console what a test
// cannot do from outside:
//   --attribute HEX   colours every cell of the window first (hexadecimal)
//   --code-page N     sets the console's input and output code page first
//   --break-when FILE sends Ctrl-Break to the console once FILE exists
//   --close-when FILE tells the program its console is closing once FILE exists
//   --event-when FILE N  sends console event N (0 Ctrl-C, 1 Ctrl-Break, 2 the
//                     console closing, 5 logging off, 6 shutting down) to the
//                     program alone once FILE exists
//   --divide-when FILE makes the program divide by zero once FILE exists
//   --keys-when FILE KEYS  puts KEYS into the console's input once FILE exists,
//                     as key records: each character a key pressed and let go,
//                     but \e the Esc key, \r Enter, \z Ctrl-Z, \aXXXX the
//                     character U+XXXX typed with Alt and the numeric keypad,
//                     and \mC, \MC, \gC character C with the left Alt, the
//                     right Alt, AltGr (right Alt and left Ctrl) held
//   --modes FILE      writes the console modes before and after the program
//   --run COMMAND     runs the command line COMMAND in place of PROGRAM
//   --status FILE     writes the program's exit code into FILE, in hexadecimal
// then PROGRAM [ARGUMENTS]. Ends with the program's exit code.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
  long attribute = -1;
  UINT codePage = 0;
  const wchar_t* keysWhen = nullptr;
  std::wstring keys;
  const wchar_t* run = nullptr;
  const wchar_t* breakWhen = nullptr;
  const wchar_t* closeWhen = nullptr;
  const wchar_t* divideWhen = nullptr;
  const wchar_t* eventWhen = nullptr;
  DWORD event = 0;
  const wchar_t* modes = nullptr;
  const wchar_t* status = nullptr;
  std::wstring commandLine;
};

HANDLE openConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string modes(HANDLE in, HANDLE out) {
  DWORD inMode = 0, outMode = 0;
  ::GetConsoleMode(in, &inMode);
  ::GetConsoleMode(out, &outMode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(out, &info);
  char line[64];
  std::snprintf(line, sizeof line, "%lx %lx %x\n", inMode, outMode, info.wAttributes);
  return line;
}

void colourWindow(HANDLE out, WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(out, &info);
  const SMALL_RECT w = info.srWindow;
  for (SHORT row = w.Top; row <= w.Bottom; ++row) {
    DWORD done = 0;
    ::FillConsoleOutputAttribute(out, attribute, static_cast<DWORD>(w.Right - w.Left + 1),
                                 COORD{w.Left, row}, &done);
  }
}

// A thread in `process` that divides by zero: xor ecx, ecx; div ecx.
void divideByZeroIn(HANDLE process) {
  static const unsigned char Code[] = {0x31, 0xC9, 0xF7, 0xF1, 0xC3};
  void* code = ::VirtualAllocEx(process, nullptr, sizeof Code, MEM_COMMIT | MEM_RESERVE,
                                PAGE_EXECUTE_READWRITE);
  SIZE_T written = 0;
  if (code == nullptr || !::WriteProcessMemory(process, code, Code, sizeof Code, &written)) return;
  const HANDLE thread = ::CreateRemoteThread(
      process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(code), nullptr, 0, nullptr);
  if (thread != nullptr) ::CloseHandle(thread);
}

// Delivers console event `event` to `process` alone, as the console host of
// Windows does: a thread of the process that runs its console control routine.
void sendEventTo(HANDLE process, DWORD event) {
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return;
  const HANDLE thread = ::CreateRemoteThread(
      process, nullptr, 0, routine, reinterpret_cast<void*>(std::uintptr_t{event}), 0, nullptr);
  if (thread != nullptr) ::CloseHandle(thread);
}

// Delivers console event `event` as the console would. Wine's
// GenerateConsoleCtrlEvent does not do for Ctrl-Break: wine 8 sends Ctrl-C
// only, and under wine 10 the program ends with status 0 without its routine
// seeing the break. So every event comes through the program's routine.
void sendEvent(HANDLE process, DWORD event) { sendEventTo(process, event); }

INPUT_RECORD keyRecord(bool down, WORD key, wchar_t c, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = key;
  r.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  r.Event.KeyEvent.uChar.UnicodeChar = c;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

// The records of KEYS (see the top), as a console makes them.
std::vector<INPUT_RECORD> keyRecords(const std::wstring& keys) {
  std::vector<INPUT_RECORD> records;
  const auto press = [&](WORD key, wchar_t c, DWORD state = 0) {
    records.push_back(keyRecord(true, key, c, state));
    records.push_back(keyRecord(false, key, c, state));
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const wchar_t c = keys[i];
    const wchar_t next = i + 1 < keys.size() ? keys[i + 1] : 0;
    if (c == L'\\' && next == L'e') {
      press(VK_ESCAPE, 0);  // no character, as wine's own Esc
    } else if (c == L'\\' && next == L'r') {
      press(VK_RETURN, L'\r');
    } else if (c == L'\\' && next == L'z') {
      press('Z', 0x1A, LEFT_CTRL_PRESSED);
    } else if (c == L'\\' && (next == L'm' || next == L'M' || next == L'g') &&
               i + 2 < keys.size()) {
      const DWORD held = next == L'm'   ? LEFT_ALT_PRESSED
                         : next == L'M' ? RIGHT_ALT_PRESSED
                                        : RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
      const wchar_t typed = keys[i + 2];
      press(static_cast<WORD>(::VkKeyScanW(typed) & 0xFF), typed, held);
      ++i;
    } else if (c == L'\\' && next == L'a' && i + 5 < keys.size()) {
      // Alt held while the code is typed in decimal on the keypad: the
      // character comes with Alt let go.
      const auto code =
          static_cast<wchar_t>(std::wcstol(keys.substr(i + 2, 4).c_str(), nullptr, 16));
      records.push_back(keyRecord(true, VK_MENU, 0, LEFT_ALT_PRESSED));
      for (const wchar_t digit : std::to_wstring(static_cast<int>(code)))
        press(static_cast<WORD>(VK_NUMPAD0 + (digit - L'0')), 0, LEFT_ALT_PRESSED);
      records.push_back(keyRecord(false, VK_MENU, code, 0));
      i += 4;
    } else {
      press(static_cast<WORD>(::VkKeyScanW(c) & 0xFF), c);
      continue;
    }
    ++i;
  }
  return records;
}

void writeKeys(HANDLE in, const std::wstring& keys) {
  const std::vector<INPUT_RECORD> records = keyRecords(keys);
  DWORD written = 0;
  ::WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written);
}

void writeText(const wchar_t* path, const std::string& text) {
  const HANDLE f =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  ::CloseHandle(f);
}

BOOL WINAPI ignoreEvent(DWORD) { return TRUE; }  // the break is for the program

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options o;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == L'-'; i += 2) {
    const std::wstring option = argv[i];
    if (option == L"--attribute") o.attribute = std::wcstol(argv[i + 1], nullptr, 16);
    if (option == L"--code-page")
      o.codePage = static_cast<UINT>(std::wcstol(argv[i + 1], nullptr, 10));
    if (option == L"--keys-when" && i + 2 < argc) {
      o.keysWhen = argv[i + 1];
      o.keys = argv[++i + 1];
    }
    if (option == L"--run") o.run = argv[i + 1];
    if (option == L"--break-when") o.breakWhen = argv[i + 1];
    if (option == L"--close-when") o.closeWhen = argv[i + 1];
    if (option == L"--divide-when") o.divideWhen = argv[i + 1];
    if (option == L"--modes") o.modes = argv[i + 1];
    if (option == L"--status") o.status = argv[i + 1];
    if (option == L"--event-when" && i + 2 < argc) {
      o.eventWhen = argv[i + 1];
      o.event = static_cast<DWORD>(std::wcstol(argv[++i + 1], nullptr, 10));
    }
  }
  if (i >= argc) return 120;
  for (; i < argc; ++i) o.commandLine += L"\"" + std::wstring(argv[i]) + L"\" ";
  if (o.run != nullptr) o.commandLine = o.run;

  const HANDLE in = openConsole(L"CONIN$"), out = openConsole(L"CONOUT$");
  ::SetConsoleCtrlHandler(ignoreEvent, TRUE);
  if (o.attribute >= 0) colourWindow(out, static_cast<WORD>(o.attribute));
  if (o.codePage != 0) {
    ::SetConsoleCP(o.codePage);
    ::SetConsoleOutputCP(o.codePage);
  }
  const std::string before = modes(in, out);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, o.commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child))
    return 121;
  // Each trigger acts once, when its file appears, until the program ends.
  struct Trigger {
    const wchar_t* file;
    void (*act)(HANDLE process, DWORD event);
    DWORD event;
  };
  Trigger triggers[] = {
      {o.breakWhen, sendEvent, CTRL_BREAK_EVENT},
      {o.closeWhen, sendEvent, CTRL_CLOSE_EVENT},
      {o.eventWhen, sendEventTo, o.event},
      {o.divideWhen, [](HANDLE p, DWORD) { divideByZeroIn(p); }, 0},
      {o.keysWhen, nullptr, 0},
  };
  while (::WaitForSingleObject(child.hProcess, 10) == WAIT_TIMEOUT) {
    for (Trigger& t : triggers) {
      if (t.file == nullptr || ::GetFileAttributesW(t.file) == INVALID_FILE_ATTRIBUTES) continue;
      if (t.act != nullptr) {
        t.act(child.hProcess, t.event);
      } else {
        writeKeys(in, o.keys);
      }
      t.file = nullptr;
    }
  }
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  if (o.modes != nullptr) writeText(o.modes, before + modes(in, out));
  if (o.status != nullptr) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", code);
    writeText(o.status, text);
  }
  return static_cast<int>(code);
}
