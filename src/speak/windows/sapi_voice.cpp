// The voice on Windows: the system's speech (SAPI), an ISpVoice speaking each phrase
// asynchronously. Its end of input comes as a Win32 event, which the loop waits on with the
// rest of its work, so that nothing polls the voice.
#include <windows.h>

#include <objbase.h>
#include <sapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

#include <boost/asio/windows/object_handle.hpp>

#include "speak/system_voice.hpp"

namespace korvelin::speak {
namespace {

namespace asio = boost::asio;

// The registry's category of the installed voices.
constexpr const wchar_t* kVoices = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

// The mask of one kind of event, as SetInterest takes it: the kind's bit and the two that
// SAPI keeps for itself.
constexpr ULONGLONG eventMask(SPEVENTENUM kind) {
  return (1ULL << kind) | (1ULL << SPEI_RESERVED1) | (1ULL << SPEI_RESERVED2);
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::string failure(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
  return std::string(what) + " (error 0x" + code + ")";
}

template <typename T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// The installed voice whose description holds name (any voice for an empty name); null, with
// *error, when there is none.
ISpObjectToken* findVoice(const std::string& name, std::string* error) {
  ISpObjectTokenCategory* category = nullptr;
  IEnumSpObjectTokens* tokens = nullptr;
  ISpObjectToken* found = nullptr;
  ULONG count = 0;
  HRESULT result = ::CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                      IID_ISpObjectTokenCategory, reinterpret_cast<void**>(&category));
  if (SUCCEEDED(result)) result = category->SetId(kVoices, FALSE);
  if (SUCCEEDED(result)) result = category->EnumTokens(nullptr, nullptr, &tokens);
  if (SUCCEEDED(result)) result = tokens->GetCount(&count);
  const std::wstring wanted = lower(wide(name));
  for (ULONG i = 0; SUCCEEDED(result) && found == nullptr && i < count; ++i) {
    ISpObjectToken* token = nullptr;
    if (FAILED(tokens->Item(i, &token))) continue;
    wchar_t* description = nullptr;
    if (wanted.empty() ||
        (SUCCEEDED(token->GetStringValue(nullptr, &description)) &&
         lower(description).find(wanted) != std::wstring::npos)) {
      found = token;
    } else {
      token->Release();
    }
    ::CoTaskMemFree(description);
  }
  release(tokens);
  release(category);
  if (found == nullptr) {
    *error = count == 0 || FAILED(result) ? "the system's speech has no voice installed"
                                          : "the system's speech has no voice named " + name;
  }
  return found;
}

class SapiVoice : public Voice {
 public:
  SapiVoice(asio::io_context& io, ISpVoice* voice, HANDLE event, std::function<void()> ended)
      : voice_(voice), event_(io, event), ended_(std::move(ended)) {}

  ~SapiVoice() override {
    event_.close();
    voice_->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    voice_->Release();
    ::CoUninitialize();
  }

  bool say(const std::string& phrase, std::string* error) override {
    const std::wstring text = wide(phrase);
    const HRESULT result = voice_->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
    if (FAILED(result)) {
      *error = failure("the system's speech cannot say a phrase", result);
      return false;
    }
    speaking_ = true;
    if (!waiting_) awaitEnd();
    return true;
  }

  bool speaking() override { return speaking_; }

 private:
  // The event is reset before the voice's events are taken, so that one that comes after is
  // waited for again rather than lost; the voice is done once it has nothing left to say.
  void awaitEnd() {
    waiting_ = true;
    event_.async_wait([this](const boost::system::error_code& code) {
      waiting_ = false;
      if (code) return;
      ::ResetEvent(event_.native_handle());
      SPEVENT event{};
      ULONG fetched = 0;
      while (voice_->GetEvents(1, &event, &fetched) == S_OK && fetched == 1) clear(event);
      if (voice_->WaitUntilDone(0) == S_OK) {
        speaking_ = false;
        ended_();
      } else {
        awaitEnd();
      }
    });
  }

  static void clear(SPEVENT& event) {
    if (event.elParamType == SPET_LPARAM_IS_POINTER || event.elParamType == SPET_LPARAM_IS_STRING) {
      ::CoTaskMemFree(reinterpret_cast<void*>(event.lParam));
    } else if (event.elParamType == SPET_LPARAM_IS_TOKEN || event.elParamType == SPET_LPARAM_IS_OBJECT) {
      reinterpret_cast<IUnknown*>(event.lParam)->Release();
    }
  }

  ISpVoice* voice_;
  asio::windows::object_handle event_;
  std::function<void()> ended_;
  bool speaking_ = false;
  bool waiting_ = false;
};

}  // namespace

std::unique_ptr<Voice> openSystemVoice(asio::io_context& io, const VoiceOptions& options,
                                       std::function<void()> ended, std::string* error) {
  const HRESULT started = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(started)) {
    *error = failure("the system's speech cannot start", started);
    return nullptr;
  }
  ISpVoice* voice = nullptr;
  ISpObjectToken* token = nullptr;
  HANDLE event = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                      reinterpret_cast<void**>(&voice));
  std::string why;
  if (FAILED(result)) {
    why = failure("the system's speech cannot start", result);
  } else if (options.voice.empty()) {
    // The system's default voice, which the operator chose in the settings; there may be none.
    result = voice->GetVoice(&token);
    if (FAILED(result) || token == nullptr) {
      why = failure("the system's speech has no voice installed", result);
      result = E_FAIL;
    }
  } else if ((token = findVoice(options.voice, &why)) == nullptr) {
    result = E_FAIL;
  } else if (FAILED(result = voice->SetVoice(token))) {
    why = failure("the system's speech cannot take the voice", result);
  }
  if (SUCCEEDED(result)) {
    const ULONGLONG interest = eventMask(SPEI_END_INPUT_STREAM);
    // SAPI's rates run from -10 (a third of the voice's own) to 10 (three times it).
    if (options.rate != 0) {
      const double steps = 10 * std::log(options.rate / 180.0) / std::log(3.0);
      result = voice->SetRate(static_cast<long>(std::lround(std::clamp(steps, -10.0, 10.0))));
      if (FAILED(result)) why = failure("the system's speech cannot take the rate", result);
    }
    if (SUCCEEDED(result)) result = voice->SetInterest(interest, interest);
    if (SUCCEEDED(result)) result = voice->SetNotifyWin32Event();
    // The voice keeps its event; the loop's wait closes a copy of its own.
    if (SUCCEEDED(result) &&
        !::DuplicateHandle(::GetCurrentProcess(), voice->GetNotifyEventHandle(), ::GetCurrentProcess(),
                           &event, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      result = HRESULT_FROM_WIN32(::GetLastError());
    }
    if (FAILED(result) && why.empty()) why = failure("the system's speech cannot tell when a phrase ends", result);
  }
  release(token);
  if (event == nullptr) {
    *error = why;
    release(voice);
    ::CoUninitialize();
    return nullptr;
  }
  return std::make_unique<SapiVoice>(io, voice, event, std::move(ended));
}

}  // namespace korvelin::speak
