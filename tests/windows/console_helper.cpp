// console_helper.exe: starts a Windows program on the console it runs on
// itself, for the tests under wine, and does to that console what a test
// cannot do from outside:
//   --attribute HEX   colours every cell of the window first (hexadecimal)
//   --break-when FILE sends Ctrl-Break to the console once FILE exists
//   --close-when FILE tells the program its console is closing once FILE exists
//   --divide-when FILE makes the program divide by zero once FILE exists
//   --modes FILE      writes the console modes before and after the program
// then PROGRAM [ARGUMENTS]. Ends with the program's exit code.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

struct Options {
  long attribute = -1;
  const wchar_t* breakWhen = nullptr;
  const wchar_t* closeWhen = nullptr;
  const wchar_t* divideWhen = nullptr;
  const wchar_t* modes = nullptr;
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

// Delivers console event `event` to `process` as the console host of Windows
// does: a thread of the process that runs its console control routine.
// Wine's GenerateConsoleCtrlEvent sends Ctrl-C only, so Ctrl-Break and the
// closing of the console come this way there.
void sendEvent(HANDLE process, DWORD event) {
  if (event == CTRL_BREAK_EVENT && ::GenerateConsoleCtrlEvent(event, 0)) return;
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return;
  const HANDLE thread = ::CreateRemoteThread(
      process, nullptr, 0, routine, reinterpret_cast<void*>(std::uintptr_t{event}), 0, nullptr);
  if (thread != nullptr) ::CloseHandle(thread);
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
    if (option == L"--break-when") o.breakWhen = argv[i + 1];
    if (option == L"--close-when") o.closeWhen = argv[i + 1];
    if (option == L"--divide-when") o.divideWhen = argv[i + 1];
    if (option == L"--modes") o.modes = argv[i + 1];
  }
  if (i >= argc) return 120;
  for (; i < argc; ++i) o.commandLine += L"\"" + std::wstring(argv[i]) + L"\" ";

  const HANDLE in = openConsole(L"CONIN$"), out = openConsole(L"CONOUT$");
  ::SetConsoleCtrlHandler(ignoreEvent, TRUE);
  if (o.attribute >= 0) colourWindow(out, static_cast<WORD>(o.attribute));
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
    void (*act)(HANDLE process);
  };
  Trigger triggers[] = {
      {o.breakWhen, [](HANDLE p) { sendEvent(p, CTRL_BREAK_EVENT); }},
      {o.closeWhen, [](HANDLE p) { sendEvent(p, CTRL_CLOSE_EVENT); }},
      {o.divideWhen, divideByZeroIn},
  };
  while (::WaitForSingleObject(child.hProcess, 10) == WAIT_TIMEOUT) {
    for (Trigger& t : triggers) {
      if (t.file == nullptr || ::GetFileAttributesW(t.file) == INVALID_FILE_ATTRIBUTES) continue;
      t.act(child.hProcess);
      t.file = nullptr;
    }
  }
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  if (o.modes != nullptr) writeText(o.modes, before + modes(in, out));
  return static_cast<int>(code);
}
