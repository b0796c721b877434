// kavo-cli and the handset register: opening it, recording operations, and telling the
// technician when it cannot take them.
#include "cli/register_use.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <random>

#include "app/operation_stamp.h"
#include "cli/exit_codes.h"
#include "cli/session_wiring.h"

namespace cli {

namespace {

// Carries a command's handset session into the register, and holds the time, JSON and lookup
// helpers of the register commands. WithRecordedSession sets the order: open the recorder, begin a
// draft, connect, take the handset's identity, run the command's work, let the session end,
// record, finish. TRecorder keeps operations in pending_ until the register takes them, so a
// failed one is tried again at the next Record and once more in Finish. Its state is guarded by
// mutex_. This constant is written by Differences and recognized by DifferencesText.
const char* const kNotSupported = "not supported by this handset";

// The register as messages name it.
std::string Named(const std::string& where) {
  // An empty where means the default file. Any other goes through WithoutPassword first, as an
  // address may carry a password that messages must not show.
  return where.empty() ? "the register (default file in the user's data folder)"
                       : "the register " + handset_register::WithoutPassword(where);
}

}  // namespace

bool SetRegister(TOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "--register needs a file or a postgresql:// address";
    return false;
  }
  options.registerWhere = value;
  return true;
}

bool SetRequireRegister(TOptions& options, const std::string&, std::string&) {
  options.requireRegister = true;
  return true;
}

std::string RegisterWhere(const TOptions& options) { return options.registerWhere; }

TOperationDraft BeginOperation(handset_register::TOperationKind kind, const std::string& port) {
  TOperationDraft draft;
  handset_register::TOperation& o = draft.operation;
  StampOperation(o);
  o.port = port;
  o.kind = kind;
  return draft;
}

void TakeHandset(handset_register::TOperation& operation, const TProgrammingSession& session) {
  const std::string serial = session.SerialText();
  // Without a serial number the draft stays as it was, and Record later drops it.
  if (serial.empty()) return;
  const std::string check = session.CheckCharacter();
  operation.serial = check.empty() ? serial : serial + " " + check;
  // The first five digits of the twelve are the manufacturer's code.
  operation.manufacturer = serial.size() == 12 ? serial.substr(0, 5) : "";
  if (!session.Port().empty()) operation.port = session.Port();
}

std::vector<handset_register::TDifference> Differences(
    const std::vector<TProgrammingSession::TChange>& changes) {
  std::vector<handset_register::TDifference> differences;
  for (const TProgrammingSession::TChange& change : changes) {
    // An unsupported setting has no old value to show: before is left empty and the fixed text
    // goes into after, the pair DifferencesText looks for.
    differences.push_back({change.setting, change.unsupported ? "" : change.before,
                           change.unsupported ? kNotSupported : change.after});
  }
  return differences;
}

std::string ResultWord(TSessionResult result) {
  switch (result) {
    case TSessionResult::Ok: return "ok";
    case TSessionResult::VerifyDifference: return "differs";
    case TSessionResult::NoHandset:
    case TSessionResult::Interrupted: return "lost";
    case TSessionResult::UsageError: return "refused";
    case TSessionResult::PortError:
    case TSessionResult::FileError: return "failed";
  }
  return "failed";
}

// Returns whether the command may go on, not whether the register is open: without
// --require-register a failed open gives true and register_ stays null, which Record and Finish
// test for.
bool TRecorder::Open(const TOptions& options, TOutput& output) {
  std::lock_guard<std::mutex> lock(mutex_);
  output_ = &output;
  where_ = RegisterWhere(options);
  std::string error;
  register_ = handset_register::Open(where_, error);
  if (register_) {
    where_ = register_->Location();
    return true;
  }
  failed_ = true;
  if (options.requireRegister) {
    output.Error(Named(where_) + " cannot be opened: " + error +
                 "; nothing done (--require-register)");
    return false;
  }
  output.Error(Named(where_) + " cannot be opened: " + error +
               "; programming goes on, nothing is recorded");
  return true;
}

void TRecorder::Use(std::unique_ptr<handset_register::IRegister> reg, TOutput& output) {
  std::lock_guard<std::mutex> lock(mutex_);
  output_ = &output;
  register_ = std::move(reg);
  where_ = register_ ? register_->Location() : "";
}

void TRecorder::Record(TOperationDraft draft, int exitCode) {
  handset_register::TOperation& o = draft.operation;
  if (o.serial.empty()) return;  // no handset identified: nothing to record of it
  o.exitCode = exitCode;
  // A steady clock is not moved by corrections to the system time. The time is taken before the
  // lock, so waiting for another thread's Record does not count.
  o.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - draft.started)
                     .count();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!register_) return;  // told once, when it could not be opened
  pending_.push_back(std::move(o));
  Flush();
}

// Called with mutex_ held and register_ set; it takes no lock itself, since a std::mutex must not
// be locked twice by one thread. What is left in pending_ after the try waits for the next call.
void TRecorder::Flush() {
  const std::string firstError = RecordPending(*register_, pending_);
  if (firstError.empty()) return;
  failed_ = true;
  if (output_ != nullptr) {
    output_->Error(Named(where_) + ": " + std::to_string(pending_.size()) +
                   " operation(s) not recorded yet: " + firstError);
  }
}

void TRecorder::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (finished_ || !register_ || pending_.empty()) return;
  finished_ = true;
  const std::string firstError = RecordPending(*register_, pending_);
  if (pending_.empty()) {
    if (output_ != nullptr) output_->Error(Named(where_) + ": the operations held back are recorded now");
    return;
  }
  if (output_ != nullptr) {
    std::string serials;
    for (const handset_register::TOperation& operation : pending_) {
      serials += (serials.empty() ? "" : ", ") + operation.serial + " (" +
                 handset_register::OperationKindName(operation.kind) + ")";
    }
    output_->Error(Named(where_) + ": " + std::to_string(pending_.size()) +
                   " operation(s) NOT recorded: " + serials + ": " + firstError);
  }
}

bool TRecorder::Failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

int TRecorder::End(const TOptions& options, int code) {
  // Finish takes mutex_ itself, so it must run before the lock below.
  Finish();
  bool unrecorded = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unrecorded = !pending_.empty() || !register_;
  }
  // Only ok and differs give way to kExitRegister: a code that tells of another failure is kept. A
  // register that never opened counts as unrecorded too, even with nothing pending.
  if (options.requireRegister && unrecorded && (code == kExitOk || code == kExitDifference)) {
    return kExitRegister;
  }
  return code;
}

int WithRecordedSession(const TOptions& options, TOutput& output,
                        handset_register::TOperationKind kind,
                        const std::function<int(TProgrammingSession&, handset_register::TOperation&)>& work) {
  TRecorder recorder;
  if (!recorder.Open(options, output)) return kExitRegister;
  const std::string port = options.ports.empty() ? "" : options.ports[0];
  TOperationDraft draft = BeginOperation(kind, port);
  int code = kExitOk;
  {
    TProgrammingSession session(SessionSettings(options, port));
    Attach(session, output, options, "");
    const TSessionResult result = session.Connect();
    // Done before the result is tested, so that a failed connect that still yielded a serial
    // number is recorded too; without one Record drops the draft.
    TakeHandset(draft.operation, session);
    if (result != TSessionResult::Ok) {
      code = Failed(session, output, result);
      draft.operation.result = ResultWord(result);
    } else {
      draft.operation.beforeDocument = session.DocumentBytes();
      // Set before work runs, so work can put another word in its place through the reference it
      // gets.
      draft.operation.result = "ok";
      code = work(session, draft.operation);
    }
  }  // the goodbye is part of the operation's time
  recorder.Record(std::move(draft), code);
  return recorder.End(options, code);
}

// A file that cannot be opened and an empty one both give empty bytes, which Import takes as no
// document.
std::string FileBytes(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

bool ValidUtcTime(const std::string& typed) {
  static const std::string shape = "dddd-dd-dd?dd:dd:dd";
  std::string text = typed;
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  // The three lengths are a date, a time to the minute and one to the second. The longest equals
  // the length of shape, so shape[i] stays in range.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char want = shape[i];
    if (want == 'd' && (text[i] < '0' || text[i] > '9')) return false;
    if (want == '?' && text[i] != ' ' && text[i] != 'T') return false;
    if ((want == '-' || want == ':') && text[i] != want) return false;
  }
  return true;
}

std::string UtcTimeBound(std::string typed, bool upper) {
  for (char& c : typed) {
    if (c == ' ') c = 'T';
  }
  if (!typed.empty() && typed.back() == 'Z') typed.pop_back();
  const std::string full = upper ? "0000-00-00T23:59:59" : "0000-00-00T00:00:00";
  // Only the part not typed is taken from full: 2026-12-18T06:14 has 16 characters, so :00 is
  // added, or :59 for upper. The zeros of the date are not used for text that passed ValidUtcTime,
  // which demands at least ten characters.
  if (typed.size() < full.size()) typed += full.substr(typed.size());
  return typed + "Z";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  std::size_t i = 0;
  const auto valid = [&](std::size_t at, std::size_t& length) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // This must precede the loop, which would otherwise read past the end on a sequence cut off
    // there.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
    }
    // Overlong forms and values beyond U+10FFFF or in the surrogates are not UTF-8.
    if (length == 2 && c < 0xC2) return false;
    if (length == 3) {
      const unsigned char d = static_cast<unsigned char>(text[at + 1]);
      if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) return false;
    }
    if (length == 4) {
      const unsigned char d = static_cast<unsigned char>(text[at + 1]);
      if (c > 0xF4 || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) return false;
    }
    return true;
  };
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (!valid(i, length)) {
      out += "\\ufffd";
      // valid has already set length from the first byte. For E2 followed by the letters ab it is
      // 3; without the reset to 1, a and b would be lost.
      length = 1;
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out + "\"";
}

std::string OperationJson(const handset_register::TOperation& o) {
  std::string differences;
  for (const handset_register::TDifference& d : o.differences) {
    differences += (differences.empty() ? "" : ",") + std::string("{\"setting\":") + JsonString(d.setting) +
                   ",\"before\":" + JsonString(d.before) + ",\"after\":" + JsonString(d.after) + "}";
  }
  // A missing document is null without quotes, where the CSV export leaves the field empty.
  const auto hash = [](const std::string& document) {
    return document.empty() ? std::string("null") : JsonString(handset_register::Sha256Hex(document));
  };
  return "{\"id\":" + std::to_string(o.id) + ",\"uid\":" + JsonString(o.uid) +
         ",\"time\":" + JsonString(o.timeUtc) + ",\"serial\":" + JsonString(o.serial) +
         ",\"manufacturer\":" + JsonString(o.manufacturer) +
         ",\"kind\":" + JsonString(handset_register::OperationKindName(o.kind)) +
         ",\"result\":" + JsonString(o.result) + ",\"exit_code\":" + std::to_string(o.exitCode) +
         ",\"duration_ms\":" + std::to_string(o.durationMs) +
         ",\"workstation\":" + JsonString(o.workstation) + ",\"user\":" + JsonString(o.user) +
         ",\"port\":" + JsonString(o.port) + ",\"template\":" + JsonString(o.templateName) +
         ",\"template_sha256\":" + JsonString(o.templateHash) +
         ",\"before_sha256\":" + hash(o.beforeDocument) + ",\"after_sha256\":" + hash(o.afterDocument) +
         ",\"differences\":[" + differences + "]}";
}

// Joins the differences into one field, such as a: 'x' -> 'y'; b: not supported by this handset.
// Findings from Import have an empty before and an after that begins with wrote ', and come out as
// they were read.
std::string DifferencesText(const std::vector<handset_register::TDifference>& differences) {
  std::string text;
  for (const handset_register::TDifference& d : differences) {
    text += (text.empty() ? "" : "; ") + d.setting + ": ";
    // A setting the handset does not support, and a verification's finding imported
    // from an apply report ("wrote 'x', read 'y'"), are told as they are.
    const bool told = d.before.empty() && (d.after == kNotSupported || d.after.rfind("wrote '", 0) == 0);
    text += told ? d.after : "'" + d.before + "' -> '" + d.after + "'";
  }
  return text;
}

// Unlike TRecorder::Open, a failure here gives null whatever the options say, and the caller must
// stop on it.
std::unique_ptr<handset_register::IRegister> OpenRegister(const TOptions& options, TOutput& output) {
  std::string error;
  std::unique_ptr<handset_register::IRegister> reg = handset_register::Open(RegisterWhere(options), error);
  if (!reg) output.Error(Named(RegisterWhere(options)) + " cannot be opened: " + error);
  return reg;
}

std::string RegisteredSerial(handset_register::IRegister& reg, const std::string& typed) {
  const auto bare = [](const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ') out += c;
    }
    return out;
  };
  std::vector<handset_register::THandset> handsets;
  std::string error;
  if (!reg.Handsets(1000000, handsets, error)) return typed;
  for (const handset_register::THandset& handset : handsets) {
    const std::string digits = handset.serial.substr(0, handset.serial.find(' '));
    // With 123456789012 5 in the register, that text, 1234567890125 and 123456789012 all find it;
    // the first match wins. When nothing matches or the list cannot be read, typed comes back, so
    // the caller gets a serial number either way.
    if (handset.serial == typed || bare(handset.serial) == bare(typed) || digits == typed) {
      return handset.serial;
    }
  }
  return typed;
}

}  // namespace cli
