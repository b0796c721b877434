// The fault matrix: every way a handset or its cradle misbehaves, times every
// operation a technician starts (connect, read all, write all, apply a template). Each
// cell runs the headless session with the real engine against the simulated handset on
// a pseudo-terminal, and is judged on four things:
//   - it ends: the step returns within its bound, and not by the session's own
//     run time-out (a run the dialogue neither finishes nor gives up is a hang in the
//     window, where nothing times it out);
//   - the technician is told: a step that did not succeed has a message, and the status
//     line does not show a ready handset; the command-line tool's exit code follows;
//   - nothing is reported written that the handset does not hold: a write marker that
//     went out, and a verification that passed, are checked against the handset's own
//     state (the simulator's state file); a read changes nothing on the handset, and a
//     read that succeeded shows what the handset holds;
//   - the result is the one this fault should give (the table below).
// The cells run in parallel threads (each its own session and simulated handset); the
// permission cells last and alone, since they change the effective user of the process.
// Every cell runs with the tick pacing; read all and write all of the faults that reach
// the dialogue (one of each kind) run again with answer pacing, judged by the same clean tick-paced
// reference (same results), and the trace must show that the connection was
// answer-paced and, where it fell back to the tick, why.
//
// The suite writes the table of cells and outcomes to fault-matrix.md in the build
// folder. Run with KAVO_UPDATE_FAULT_MATRIX=1 to write docs/fault-matrix.md instead;
// otherwise the committed table's results are compared with the ones just measured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "app/simulated_handset.h"
#include "cli/cli.h"
#include "config/config_files.h"
#include "integration/sim_state.h"
#include "register/register.h"
#include "sim/handset_profile.h"
#include "sim/handset_server.h"
#include "sim/handset_state.h"
#include "xml/xml_access.h"

namespace fs = std::filesystem;
using kavo::sim::HandsetFaults;
using kavo::sim::HandsetModel;
using kavo::sim::HandsetServer;

namespace {

using Clock = std::chrono::steady_clock;
using State = std::map<std::string, std::string>;

// The session's own time-outs, shortened through its settings: a handset that does not
// answer is given up after this, and a run that neither ends nor fails after that.
constexpr std::chrono::seconds kHandsetTimeout{8};
constexpr std::chrono::seconds kRunTimeout{15};
// No cell may take longer than this from its first step to its goodbye.
constexpr std::chrono::seconds kCellBound{45};

enum class TOperation { Connect, ReadAll, WriteAll, ApplyTemplate };
const TOperation kOperations[] = {TOperation::Connect, TOperation::ReadAll, TOperation::WriteAll,
                                  TOperation::ApplyTemplate};

const char* OperationName(TOperation op) {
  switch (op) {
    case TOperation::Connect: return "connect";
    case TOperation::ReadAll: return "read all";
    case TOperation::WriteAll: return "write all";
    case TOperation::ApplyTemplate: return "apply template";
  }
  return "?";
}

bool Writes(TOperation op) { return op == TOperation::WriteAll || op == TOperation::ApplyTemplate; }

/// How a fault is brought about.
enum class TFaultKind {
  Handset,     ///< the simulated handset's faults, switched on as the operation starts
  Unplugged,   ///< the pseudo-terminal's far side goes away (the cradle unplugged)
  Permission,  ///< the port's file may not be opened by the user
};

struct TFault {
  const char* name;
  const char* what;
  TFaultKind kind;
  /// Switches the handset's faults on for an operation (Handset kind only).
  std::function<void(HandsetFaults&, TOperation)> arm;
  /// The results this fault should give, per operation.
  std::map<TOperation, TSessionResult> expected;
  /// How long the session waits for the handset to be read, and for a run: a slow
  /// handset needs more than the others.
  std::chrono::seconds handsetTimeout = kHandsetTimeout;
  std::chrono::seconds runTimeout = kRunTimeout;
};

std::map<TOperation, TSessionResult> All(TSessionResult result) {
  std::map<TOperation, TSessionResult> m;
  for (TOperation op : kOperations) m[op] = result;
  return m;
}

std::map<TOperation, TSessionResult> ReadsWrites(TSessionResult reads, TSessionResult writes) {
  return {{TOperation::Connect, reads},
          {TOperation::ReadAll, reads},
          {TOperation::WriteAll, writes},
          {TOperation::ApplyTemplate, writes}};
}

// "In the middle": commands the handset answers in the operation before it leaves.
// Connect counts its wake-up and identification, so 14 falls in its read-all run.
int Middle(TOperation op) { return op == TOperation::Connect ? 14 : op == TOperation::ReadAll ? 12 : 5; }

const std::vector<TFault>& Faults() {
  using R = TSessionResult;
  static const std::vector<TFault> faults = {
      {"none", "a handset that behaves", TFaultKind::Handset, [](HandsetFaults&, TOperation) {},
       All(R::Ok)},
      {"silent", "the handset stops answering", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation op) { f.never_wake = op == TOperation::Connect; f.silent_after = 0; },
       All(R::NoHandset)},
      {"not understood", "\"= ?\" to every command", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) { f.unknown_after_wake = -1; }, All(R::NoHandset)},
      {"r6 in the middle", "the handset leaves the programming mode mid-run", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation op) { f.leave_after = Middle(op); },
       // While connecting the window starts again at once and reads the handset anew.
       {{TOperation::Connect, R::Ok},
        {TOperation::ReadAll, R::NoHandset},
        {TOperation::WriteAll, R::NoHandset},
        {TOperation::ApplyTemplate, R::NoHandset}}},
      {"garbage", "16 binary bytes before each of the next 6 answers", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) { f.garbage_answers = 6; f.seed = 7; }, All(R::NoHandset)},
      {"over-long lines", "a 300-byte line without end before each of the next 6 answers",
       TFaultKind::Handset, [](HandsetFaults& f, TOperation) { f.overlong_answers = 6; },
       All(R::NoHandset)},
      {"single bytes", "every answer in pieces of one byte, 4 ms apart", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) {
         f.fragment_size = 1;
         f.fragment_pause = std::chrono::milliseconds(4);
       },
       All(R::Ok)},
      {"slow answers", "150 ms before the first byte of every answer", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) { f.answer_delay = std::chrono::milliseconds(150); },
       All(R::Ok), std::chrono::seconds(20), std::chrono::seconds(25)},
      {"very slow answers", "350 ms before the first byte of every answer", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) { f.answer_delay = std::chrono::milliseconds(350); },
       All(R::Ok), std::chrono::seconds(30), std::chrono::seconds(35)},
      {"unplugged", "the cradle's port goes away (before connect; else mid-run)",
       TFaultKind::Unplugged, nullptr,
       {{TOperation::Connect, R::PortError},
        {TOperation::ReadAll, R::PortError},
        {TOperation::WriteAll, R::PortError},
        {TOperation::ApplyTemplate, R::PortError}}},
      {"permission denied", "the port's file may not be opened (connect is refused)",
       TFaultKind::Permission, nullptr, All(R::PortError)},
      {"duplicated answers", "each of the next 6 answers sent twice, the copy right behind it",
       TFaultKind::Handset, [](HandsetFaults& f, TOperation) { f.duplicated_answers = 6; },
       All(R::Ok)},
      {"stray lines", "a line of register-answer form after each of the next 6 answers",
       TFaultKind::Handset, [](HandsetFaults& f, TOperation) { f.stray_lines = 6; }, All(R::Ok)},
      {"late answers", "the next answer held back until the next command, then sent before its answer",
       TFaultKind::Handset, [](HandsetFaults& f, TOperation) { f.late_answers = 1; },
       // The command waits for its answer, which comes only with the next command: the
       // handset is given up like a silent one. While connecting, the wake-up's retry is
       // that next command, and the connection goes on.
       {{TOperation::Connect, R::Ok},
        {TOperation::ReadAll, R::NoHandset},
        {TOperation::WriteAll, R::NoHandset},
        {TOperation::ApplyTemplate, R::NoHandset}}},
      {"write ignored", "range register writes answered as done but not kept", TFaultKind::Handset,
       [](HandsetFaults& f, TOperation) { f.ignored_register = 0x2B; },
       ReadsWrites(R::Ok, R::VerifyDifference)},
  };
  return faults;
}

/// The write markers and the handset's state keys each one writes.
struct TMarker {
  TButton* TMainControls::*button;
  const char* name;
  std::vector<std::string> keys;
};

const std::vector<TMarker>& Markers() {
  static const std::vector<TMarker> markers = {
      {&TMainControls::ButtonAc_W, "access code", {"register_34", "factory_access_code"}},
      {&TMainControls::ButtonSari_W, "SARI", {"sari"}},
      {&TMainControls::ButtonAlarmNr_W, "alarm number", {"alarm_number"}},
      {&TMainControls::ButtonPin_W, "PIN", {"register_00"}},
      {&TMainControls::ButtonLsVol_W, "audio", {"register_33"}},
      {&TMainControls::ButtonRangeAl_W, "range", {"register_2B"}},
      {&TMainControls::ButtonPhrase_W, "phrase", {"register_43"}},
      {&TMainControls::ButtonOptionsMorvan_W, "options", {"register_3A"}},
      {&TMainControls::ButtonOffHook_W, "off-hook", {"register_35"}},
      {&TMainControls::ButtonGroupRing_W, "ring", {"register_39"}},
      {&TMainControls::ButtonTK_W, "Tramveko", {"register_2A", "register_2C"}},
      {&TMainControls::ButtonShocksMorvan_W, "shocks and sensors", {"register_27", "register_29"}},
      {&TMainControls::ButtonFeaturePack_W, "feature pack", {"feature_pack"}},
      {&TMainControls::ButtonDialPause_W, "dial pause", {"register_28"}},
      {&TMainControls::ButtonBusyNo_W,
       "busy numbers",
       {"busy_number_0", "busy_number_1", "busy_number_2", "busy_number_3", "pc_number",
        "register_38"}},
  };
  return markers;
}

State ParseState(const std::string& text) {
  State state;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find(" = ");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    state[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return state;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

/// What one cell did and how it was judged.
struct TCell {
  std::string fault;
  TOperation op = TOperation::Connect;
  TPacing pacing = TPacing::Tick;
  /// What the trace says of the pacing: tick, answer, or answer and then tick (why).
  std::string paced;
  TSessionResult expected = TSessionResult::Ok;
  TSessionResult result = TSessionResult::Ok;
  std::string step;     ///< the step that ended it ("connect" when the operation was not reached)
  std::string message;  ///< the session's message
  std::string status;   ///< the status line at the end
  double seconds = 0;
  long ticks = 0;
  std::string written;  ///< what the handset holds of what was reported written
  std::vector<std::string> problems;
};

/// The editors changed for a write of every setting: new values where a setting has
/// room for one, and every write marker set.
void ChangeEverySetting(TFormMain& f) {
  f.EditAc->SetText("2468");
  f.EditPin->SetText("1357");
  f.EditAlarmNr->SetText("0301*5");
  f.EditBusyNoTwo->SetText("4711");
  f.ComboBoxRingType->SetItemIndex(2);
  f.ScrollBarLSVol->SetPosition(5);
  f.CheckBoxQuickAlarm->SetChecked(!f.CheckBoxQuickAlarm->Checked());
  f.EditRangeAl->SetText("77");
  for (const TMarker& marker : Markers()) (f.*marker.button)->SetEnabled(true);
}

/// The configuration document's values of the elements named, as a save writes them.
std::map<std::string, std::string> Document(TProgrammingSession& session,
                                            const std::vector<std::string>& names) {
  const CXmlNode document = session.Form().ConfigFiles().BuildDocument();
  std::map<std::string, std::string> values;
  for (const std::string& name : names) {
    const CXmlNode element = document.Child(name);
    values[name] = element.IsEmpty() ? "(none)" : element.Attribute("value").value_or("");
  }
  return values;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// What a clean run of each operation leaves, to judge the faulty ones by.
struct TReference {
  State factory;                                      ///< the handset before anything
  std::map<std::string, std::string> readDocument;    ///< what a clean read shows
  std::map<TOperation, State> written;                ///< the handset after a clean write
};

class FaultMatrix {
public:
  FaultMatrix() {
    char pattern[] = "/tmp/kavo-faults-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    folder_ = made ? fs::path(made) : fs::temp_directory_path();
  }
  ~FaultMatrix() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  /// Runs one cell; `reference` null for the clean runs that make it.
  TCell Run(const TFault& fault, TOperation op, TPacing pacing, const TReference* reference,
            State* after = nullptr, std::map<std::string, std::string>* readDocument = nullptr);

  const fs::path& Folder() const { return folder_; }

private:
  fs::path folder_;
  std::atomic<int> count_{0};
};

TCell FaultMatrix::Run(const TFault& fault, TOperation op, TPacing pacing, const TReference* reference,
                       State* after, std::map<std::string, std::string>* readDocument) {
  TCell cell;
  cell.fault = fault.name;
  cell.op = op;
  cell.pacing = pacing;
  cell.expected = fault.expected.at(op);
  const fs::path stateFile = folder_ / ("cell" + std::to_string(++count_) + ".state");
  HandsetServer::Options options;
  options.state_file = stateFile.string();
  auto server = std::make_unique<HandsetServer>(HandsetModel(kavo::sim::DefaultProfile()), options);
  std::string error;
  if (!server->Start(error)) {
    cell.problems.push_back("the simulated handset did not start: " + error);
    return cell;
  }
  const std::string port = server->PortPath();
  auto handsetState = [&] {
    return ParseState(server->WithModel(
        [](HandsetModel& m) { return kavo::sim::FormatStateFile(m.State()); }));
  };
  const State before = handsetState();

  TSessionSettings settings;
  settings.port = port;
  settings.layout = TLayoutChoice::Standard;
  settings.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  settings.handsetTimeout = fault.handsetTimeout;
  settings.runTimeout = fault.runTimeout;
  settings.pacing = pacing;
  auto session = std::make_unique<TProgrammingSession>(settings);
  // The pacing lines of the trace: "===== PACE=answer! ..." and "===== PACE=tick! ...
  // (why): ...".
  std::vector<std::string> pacingLines;
  session->OnTrace = [&pacingLines](const std::string& text) {
    const std::size_t at = text.find("===== PACE=");
    if (at != std::string::npos) pacingLines.push_back(text.substr(at + 11));
  };
  TFormMain& f = session->Form();
  const std::vector<std::string> elements = WrittenElementNames(false);

  const auto start = Clock::now();
  std::thread unplug;
  std::atomic<bool> stepDone{false};
  auto unplugAfter = [&](std::size_t moreBytes) {
    const std::size_t from = server->Received().size();
    unplug = std::thread([&, from, moreBytes] {
      // Once the handset has heard a few commands of the run, the cradle goes.
      while (!stepDone && !server->WaitForReceived(from + moreBytes, std::chrono::milliseconds(50))) {
      }
      server->Stop();
    });
  };

  // The permission fault: the port is root's alone and the user is someone else while
  // the session tries to open it.
  bool changedUser = false;
  if (fault.kind == TFaultKind::Permission) {
    if (::chown(port.c_str(), 0, 0) != 0 || ::chmod(port.c_str(), 0600) != 0 || ::seteuid(65534) != 0) {
      cell.problems.push_back("cannot take the port away from the user (needs root)");
    } else {
      changedUser = true;
    }
  }
  if (fault.kind == TFaultKind::Unplugged && op == TOperation::Connect) {
    server->Stop();
  }
  if (fault.kind == TFaultKind::Handset && op == TOperation::Connect) {
    server->WithModel([&](HandsetModel& m) { fault.arm(m.Faults(), op); });
  }

  // Connect; for the other operations a clean connection first.
  TSessionResult result = session->Connect();
  cell.step = "connect";
  if (changedUser && ::seteuid(0) != 0) std::abort();
  State beforeOperation = before;
  std::map<std::string, bool> markedBefore;
  std::vector<std::string> differences;
  bool verified = false;
  if (result == TSessionResult::Ok && op != TOperation::Connect) {
    beforeOperation = handsetState();
    cell.step = OperationName(op);
    if (op == TOperation::WriteAll) ChangeEverySetting(f);
    if (op == TOperation::ApplyTemplate) {
      result = session->ApplyTemplate(std::string(KAVO_SOURCE_DIR) + "/tests/cli/template.xml");
    }
    for (const TMarker& marker : Markers()) markedBefore[marker.name] = (f.*marker.button)->Enabled();
    const std::map<std::string, std::string> intended = Document(*session, elements);
    if (fault.kind == TFaultKind::Handset) {
      server->WithModel([&](HandsetModel& m) { fault.arm(m.Faults(), op); });
    }
    if (fault.kind == TFaultKind::Unplugged) unplugAfter(60);
    if (result == TSessionResult::Ok) {
      result = op == TOperation::ReadAll ? session->ReadAll() : session->WritePending();
    }
    // What the write run left marked: a marker that went out says "written".
    for (const TMarker& marker : Markers()) {
      if (!markedBefore[marker.name] || (f.*marker.button)->Enabled()) continue;
      cell.written += std::string(cell.written.empty() ? "" : ", ") + marker.name;
    }
    if (Writes(op) && !cell.written.empty() && result == TSessionResult::Ok) {
      // The verification the command-line tool makes: read everything back and compare.
      result = session->ReadAll();
      verified = result == TSessionResult::Ok;
      const std::map<std::string, std::string> read = Document(*session, elements);
      for (const std::string& name : elements) {
        if (Trimmed(intended.at(name)) != Trimmed(read.count(name) ? read.at(name) : "")) {
          differences.push_back(name);
        }
      }
      if (verified && !differences.empty()) result = TSessionResult::VerifyDifference;
    }
  }
  stepDone = true;
  cell.result = result;
  cell.message = session->Message();
  if (cell.result == TSessionResult::VerifyDifference) {
    cell.message = std::to_string(differences.size()) + " setting(s) differ: " + Join(differences, ", ");
  }
  cell.status = f.EditStatusBar->Text();
  const TColor statusColour = f.EditStatusBar->Color();
  cell.ticks = session->Ticks();
  std::map<std::string, std::string> shown;
  if (readDocument || (reference && !Writes(op) && result == TSessionResult::Ok)) {
    shown = Document(*session, elements);
  }
  session.reset();  // the goodbye
  cell.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  bool answerPaced = false;
  cell.paced = "tick";
  for (const std::string& line : pacingLines) {
    if (line.rfind("answer!", 0) == 0) {
      answerPaced = true;
      if (cell.paced == "tick") cell.paced = "answer";
    } else if (line.rfind("tick!", 0) == 0) {
      const std::size_t open = line.find('('), close = line.find(')', open);
      const std::string why = open == std::string::npos || close == std::string::npos
                                  ? "?"
                                  : line.substr(open + 1, close - open - 1);
      if (cell.paced.find("then tick") == std::string::npos) cell.paced += ", then tick: " + why;
    }
  }
  if (unplug.joinable()) unplug.join();
  server->Stop();  // saves the state file, if the handset's state changed
  const State held = fs::exists(stateFile) ? ReadSimulatorState(stateFile) : handsetState();
  if (after) *after = held;
  if (readDocument) *readDocument = shown;
  if (!reference) return cell;

  // The pacing asked for is the one the connection had.
  if (pacing == TPacing::Tick && answerPaced) cell.problems.push_back("answer-paced without being asked");
  if (pacing == TPacing::Answer && !answerPaced && cell.step != "connect") {
    cell.problems.push_back("connected, but never answer-paced");
  }
  if (pacing == TPacing::Answer && cell.fault == "none" && cell.paced != "answer") {
    cell.problems.push_back("a handset that behaves made the connection fall back: " + cell.paced);
  }
  // It ends, and not by the session's own run time-out.
  if (cell.seconds > std::chrono::duration<double>(kCellBound).count()) {
    cell.problems.push_back("took " + std::to_string(cell.seconds) + " s");
  }
  // (A connection the window keeps starting again is ended by the session's handset
  // time-out, the command-line tool's --timeout: that bound is the design.)
  if (cell.message.find("did not finish") != std::string::npos) {
    cell.problems.push_back("the run neither ended nor gave up: " + cell.message);
  }
  // The technician is told.
  if (cell.result != TSessionResult::Ok) {
    if (cell.message.empty()) cell.problems.push_back("no message");
    // A verification is the session's (the command-line tool's) own step: its message
    // tells, while the window's write all ended as the handset answered.
    if (statusColour == clLime && cell.result != TSessionResult::VerifyDifference) {
      cell.problems.push_back("the status line shows a ready handset");
    }
  } else if (statusColour != clLime) {
    cell.problems.push_back("done, but the status line says: " + cell.status);
  }
  if (cell.result != cell.expected) {
    cell.problems.push_back(std::string("expected ") + SessionResultName(cell.expected));
  }
  // Nothing reported written that the handset does not hold.
  const State& full = reference->written.at(op);
  if (!held.empty()) {
    for (const auto& [key, value] : held) {
      const std::string old = beforeOperation.count(key) ? beforeOperation.at(key) : "";
      const std::string want = full.count(key) ? full.at(key) : "";
      if (value != old && value != want) {
        cell.problems.push_back(key + " holds " + value + ", neither its old value nor the one written");
      }
    }
    if (!Writes(op) && held != before) cell.problems.push_back("a read changed the handset");
    if (Writes(op)) {
      std::vector<std::string> keysDiffering;
      for (const auto& [key, value] : full) {
        if (!held.count(key) || held.at(key) != value) keysDiffering.push_back(key);
      }
      for (const TMarker& marker : Markers()) {
        const bool reported = cell.written.find(marker.name) != std::string::npos;
        if (!reported) continue;
        for (const std::string& key : marker.keys) {
          if (std::find(keysDiffering.begin(), keysDiffering.end(), key) == keysDiffering.end()) continue;
          // The verification read it back and said so: not reported written.
          if (cell.result == TSessionResult::VerifyDifference) continue;
          cell.problems.push_back(std::string(marker.name) + " reported written, but " + key +
                                  " holds " + (held.count(key) ? held.at(key) : "nothing"));
        }
      }
      if (cell.result == TSessionResult::VerifyDifference && keysDiffering.empty()) {
        cell.problems.push_back("a difference reported that the handset does not show");
      }
      cell.written = cell.written.empty() ? "nothing" : (keysDiffering.empty() ? "all held" :
          "held but " + Join(keysDiffering, ", "));
    } else {
      cell.written = held == before ? "unchanged" : "CHANGED";
    }
  } else {
    cell.problems.push_back("no state file");
  }
  // A read that succeeded shows what the handset holds.
  if (!Writes(op) && result == TSessionResult::Ok) {
    for (const auto& [name, value] : reference->readDocument) {
      if (!shown.count(name) || Trimmed(shown.at(name)) != Trimmed(value)) {
        cell.problems.push_back("read shows " + name + " = '" + (shown.count(name) ? shown.at(name) : "") +
                                "', the handset holds '" + value + "'");
      }
    }
  }
  return cell;
}

std::string Escaped(std::string text) {
  // The pseudo-terminal's number changes from run to run.
  for (std::size_t at = text.find("/dev/pts/"); at != std::string::npos; at = text.find("/dev/pts/", at + 1)) {
    std::size_t end = at + 9;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.replace(at + 9, end - at - 9, "N");
  }
  for (char& c : text) {
    if (c == '|') c = '/';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

std::string Table(const std::vector<TCell>& cells) {
  std::ostringstream md;
  md << "# The fault matrix\n\n"
     << "Written by `integration_fault_matrix_test` (tests/integration/fault_matrix_test.cpp):\n"
     << "the headless session with the real engine against the simulated handset on a\n"
     << "pseudo-terminal, one cell per fault and operation. Regenerate with\n\n"
     << "    KAVO_UPDATE_FAULT_MATRIX=1 build/tests/integration/integration_fault_matrix_test\n\n"
     << "Without the variable the test compares the results below with the ones it measures.\n"
     << "`result` is the session's result (the command-line tool's exit code in brackets),\n"
     << "`status line` the window's status line at the end, `handset holds` what the\n"
     << "handset's state shows of what the tool reported written (write operations) or\n"
     << "whether a read left it unchanged. Times vary with the machine and are not compared.\n\n"
     << "| fault | operation | result | verdict | status line | message | handset holds | s | pacing |\n"
     << "|---|---|---|---|---|---|---|---|---|\n";
  for (const TCell& c : cells) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", c.seconds);
    md << "| " << c.fault << " | " << OperationName(c.op)
       << (c.pacing == TPacing::Answer ? ", answer-paced" : "")
       << (c.step != OperationName(c.op) ? " (ended at " + c.step + ")" : std::string()) << " | "
       << SessionResultName(c.result) << " (" << cli::ExitCodeOf(c.result) << ") | "
       << (c.problems.empty() ? "ok" : "FAIL: " + Escaped(Join(c.problems, "; "))) << " | "
       << Escaped(c.status) << " | " << Escaped(c.message) << " | " << c.written << " | " << seconds
       << " | " << Escaped(c.paced) << " |\n";
  }
  md << "\nRows \"answer-paced\" ran with answer pacing (kavo-cli --pace answer); `pacing` is\n"
     << "what the trace says: answer-paced after the identification, and whether and why the\n"
     << "connection fell back to the tick for its rest (\"= ?\", a line passed over, a time-out).\n"
     << "They are judged against the same clean tick-paced runs as the others.\n";
  md << "\nThe faults:\n\n";
  for (const TFault& f : Faults()) md << "- **" << f.name << "**: " << f.what << "\n";
  md << "\nWhat the matrix found:\n\n"
     << "- A run whose answer could not be used (\"= ?\" after the retries, garbage or an\n"
     << "  over-long line in front of an answer) waited for nothing: the link Ready, no\n"
     << "  command out, so the handset-lost time-out never came, and the session waited its\n"
     << "  whole run time-out (30 s; the window for ever). Mended in the session: a run that\n"
     << "  has had the dialogue's 46 ticks while waiting for nothing ends the step with\n"
     << "  \"the handset's answers could not be read\" (exit code 2). In the window a run\n"
     << "  whose command is still not understood after the retries now drops the handset and\n"
     << "  seeks it again, as a silent one.\n"
     << "- Answers slower than a tick: the run's handset-lost time-out counted from the start\n"
     << "  of the run (46 ticks), so a read all at two ticks an exchange was cut and started\n"
     << "  again, and the handset was never read. Mended: the time-out measures silence (each\n"
     << "  command its own 46 ticks), and a whole run has a ceiling of 200 ticks, which a\n"
     << "  handset answering within 500 ms meets; the slow rows (150 ms and 350 ms before\n"
     << "  every answer) now end \"ok\" and the handset holds what was written.\n"
     << "- Garbage or an over-long line in front of an answer makes that answer unreadable;\n"
     << "  the step is not sent again, so the operation ends \"no handset\" instead of\n"
     << "  going on. Nothing wrong is shown or written.\n"
     << "- A duplicated answer or a stray line between answers shifted every later answer\n"
     << "  by one command, and the run still ended \"ok\" with wrong values. Mended: a line\n"
     << "  that came before the awaited command went out, or while no command awaits an\n"
     << "  answer, is passed over; a line not of the awaited answer's form is passed over\n"
     << "  and the command asked again. The duplicated and stray rows end \"ok\" with the\n"
     << "  handset's own values; an answer late by one command ends the run \"no handset\",\n"
     << "  like a silent handset, with nothing wrong shown or written.\n"
     << "- Everywhere else: every cell ends, says what happened, and the handset holds every\n"
     << "  setting reported written (a write it ignored is found by the verification).\n";
  return md.str();
}

/// "fault | operation" -> "result" of the committed table.
std::map<std::string, std::string> CommittedResults(const fs::path& file) {
  std::map<std::string, std::string> results;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| ", 0) != 0 || line.rfind("| fault", 0) == 0) continue;
    std::vector<std::string> columns;
    std::istringstream row(line.substr(2));
    for (std::string column; std::getline(row, column, '|');) columns.push_back(Trimmed(column));
    if (columns.size() < 4) continue;
    results[columns[0] + " | " + columns[1]] = columns[2] + " " + columns[3].substr(0, 2);
  }
  return results;
}

/// Runs the tasks on `threads` threads at once.
void InParallel(const std::vector<std::function<void()>>& tasks, unsigned threads) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
    });
  }
  for (std::thread& worker : workers) worker.join();
}

// ---- The register's faults: kavo-cli apply, in its own process against kavo-handset-sim,
// with a handset register that cannot be used. Each cell is judged on: the handset is
// programmed (or, with --require-register and a register that cannot be opened, left
// untouched), the technician is told on standard error with the register's name, the
// exit code is the one documented, and no operation is recorded twice. ----

const std::string kCliProgram = std::string(KAVO_BINARY_DIR) + "/src/cli/kavo-cli";
const std::string kSimProgram = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";
const std::string kCliTemplate = std::string(KAVO_SOURCE_DIR) + "/tests/cli/template.xml";

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// kavo-cli in a process of its own; fileSizeLimit > 0: no file may grow beyond it.
class TCliRun {
public:
  TCliRun(std::vector<std::string> words, const fs::path& folder, rlim_t fileSizeLimit)
      : out_(folder / "cli.out"), err_(folder / "cli.err") {
    words.insert(words.begin(), kCliProgram);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      if (fileSizeLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~TCliRun() {
    if (pid_ > 0 && code_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = Clock::now() + limit;
    while (code_ < 0 && Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code_;
  }
  bool WaitForLines(std::size_t lines, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      const std::string out = Out();
      if (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) >= lines) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Signal(int signal) const { ::kill(pid_, signal); }
  std::string Out() const { return FileText(out_); }
  std::string Err() const { return FileText(err_); }

private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  int code_ = -1;
};

struct TRegisterCell {
  std::string fault;
  std::string operation;
  int expectedExit = 0;
  bool expectWritten = true;
  int expectedRows = 0;  ///< operations the register holds afterwards (-1: none can be read)
  int exitCode = -1;
  std::string message;   ///< kavo-cli's lines about the register
  std::string written;   ///< "programmed" or "untouched"
  int rows = -1;
  double seconds = 0;
  std::vector<std::string> problems;
};

/// The register's rows, or -1 when it cannot be read.
int RegisterRows(const std::string& where) {
  std::string error;
  const std::unique_ptr<handset_register::IRegister> reg = handset_register::Open(where, error);
  std::vector<handset_register::TOperation> operations;
  if (!reg || !reg->Export({}, operations, error)) return -1;
  std::set<std::string> uids;
  for (const handset_register::TOperation& o : operations) uids.insert(o.uid);
  return uids.size() == operations.size() ? static_cast<int>(operations.size()) : -2;
}

std::string RegisterLines(const std::string& err, const std::string& where) {
  std::string lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.find(where) != std::string::npos) lines += (lines.empty() ? "" : " / ") + line;
  }
  return lines;
}

/// Runs one register cell in folder: the handset(s), the register's fault, kavo-cli.
void RunRegisterCell(TRegisterCell& cell, const fs::path& folder) {
  const auto start = Clock::now();
  fs::create_directories(folder);
  const bool require = cell.operation.find("--require-register") != std::string::npos;
  const bool serverGone = cell.fault == "register server gone";
  const std::string state = (folder / "h.state").string();
  TSimulatedHandset handset;
  std::vector<std::string> simOptions{"--profile", "vyx", "--state-file", state};
  if (serverGone) simOptions.insert(simOptions.end(), {"--serial-numbers", "401,402"});
  if (!handset.Start(kSimProgram, simOptions, "Silabser-sim")) {
    cell.problems.push_back("the simulator did not start: " + handset.Error());
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string before = FileText(state);
  std::string where;
  rlim_t limit = 0;
  std::unique_ptr<handset_register::IRegister> holder;  // keeps the WAL from being checkpointed
  const std::string script = std::string(KAVO_SOURCE_DIR) + "/tests/register/pg-server.sh";
  const auto server = [&](const std::string& command) {
    return std::system(("bash '" + script + "' " + command + " '" + (folder / "pg").string() + "' >/dev/null 2>&1")
                           .c_str()) == 0;
  };
  if (cell.fault == "register unavailable") {
    std::ofstream(folder / "plain-file") << "x";
    where = (folder / "plain-file" / "register.sqlite3").string();
  } else if (cell.fault == "register full") {
    // A register with an operation in its write-ahead log, held open here so that it
    // stays there; kavo-cli may write no file beyond the size it has.
    where = (folder / "register.sqlite3").string();
    std::string error;
    holder = handset_register::Open(where, error);
    if (!holder) {
      cell.problems.push_back("the register for the cell: " + error);
      return;
    }
    handset_register::TOperation filler;
    filler.uid = "filler";
    filler.timeUtc = "2026-01-01T00:00:00Z";
    filler.serial = "031620000001 1";
    filler.kind = handset_register::TOperationKind::Read;
    filler.result = "ok";
    for (int i = 0; i < 4000; ++i) filler.afterDocument += "<x value=\"" + std::to_string(i * 7919) + "\"/>\n";
    if (!holder->Record(filler, error)) cell.problems.push_back("the filler: " + error);
    std::error_code sizeError;
    limit = std::max<rlim_t>(fs::file_size(where + "-wal", sizeError), fs::file_size(where, sizeError));
    if (sizeError) cell.problems.push_back("no write-ahead log to fill: " + sizeError.message());
  } else if (serverGone) {
    if (!server("start")) {
      cell.problems.push_back("pg-server.sh start failed");
      return;
    }
    std::getline(std::ifstream(folder / "pg" / "connection"), where);
  }
  std::vector<std::string> words{"apply", kCliTemplate, "--port", handset.Port(), "--register", where,
                                 "--backup-dir", (folder / "backups").string()};
  if (serverGone) words.push_back("--repeat");
  if (require) words.push_back("--require-register");
  {
    TCliRun run(words, folder, limit);
    if (serverGone) {
      // The first handset is recorded; then the server goes away, and the second
      // handset is programmed while it is gone.
      if (!run.WaitForLines(1)) cell.problems.push_back("the first handset was not done");
      server("halt");
      ::kill(handset.Pid(), SIGUSR1);
      if (!run.WaitForLines(2)) cell.problems.push_back("the second handset was not done");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      run.Signal(SIGINT);
    }
    cell.exitCode = run.Wait();
    cell.message = RegisterLines(run.Err(), where.substr(0, where.find('?')));
    // The cell's folder and the server's folder change from run to run.
    for (std::size_t at = cell.message.find("/tmp/kavo-pg."); at != std::string::npos;
         at = cell.message.find("/tmp/kavo-pg.", at + 1)) {
      cell.message.replace(at + 13, 6, "XXXXXX");
    }
    for (std::size_t at = cell.message.find(folder.string()); at != std::string::npos;
         at = cell.message.find(folder.string(), at)) {
      cell.message.replace(at, folder.string().size(), "CELL");
    }
    if (serverGone) server("resume");
    holder.reset();
  }
  cell.rows = RegisterRows(where);
  if (serverGone) server("stop");
  cell.written = FileText(state) != before ? "programmed" : "untouched";
  cell.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (cell.exitCode != cell.expectedExit) {
    cell.problems.push_back("exit " + std::to_string(cell.exitCode) + ", expected " + std::to_string(cell.expectedExit));
  }
  if ((cell.written == "programmed") != cell.expectWritten) cell.problems.push_back("the handset was " + cell.written);
  if (cell.message.empty()) cell.problems.push_back("the technician was not told");
  if (cell.rows != cell.expectedRows) {
    cell.problems.push_back("the register holds " + std::to_string(cell.rows) + " operation(s), expected " +
                            std::to_string(cell.expectedRows));
  }
}

std::vector<TRegisterCell> RegisterCells(const fs::path& folder) {
  // fault, operation, exit code, handset programmed, operations in the register after.
  const auto cell = [](const char* fault, const char* operation, int exit, bool written, int rows) {
    TRegisterCell c;
    c.fault = fault;
    c.operation = operation;
    c.expectedExit = exit;
    c.expectWritten = written;
    c.expectedRows = rows;
    return c;
  };
  std::vector<TRegisterCell> cells = {
      cell("register unavailable", "apply", 0, true, -1),
      cell("register unavailable", "apply --require-register", 5, false, -1),
      cell("register full", "apply", 0, true, 1),
      cell("register full", "apply --require-register", 5, true, 1),
      cell("register server gone", "apply --repeat", 0, true, 1),
  };
  const char* off = std::getenv("KAVO_NO_POSTGRES");
  if (off != nullptr && std::string(off) == "1") cells.pop_back();
  std::vector<std::function<void()>> tasks;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    tasks.push_back([&, i] { RunRegisterCell(cells[i], folder / ("register-" + std::to_string(i))); });
  }
  InParallel(tasks, 3);
  return cells;
}

std::string RegisterTable(const std::vector<TRegisterCell>& cells) {
  std::ostringstream md;
  md << "\n## The register's faults\n\n"
     << "`kavo-cli apply` in its own process against kavo-handset-sim, with a handset\n"
     << "register that cannot be used. `result` is kavo-cli's exit code, `handset` whether\n"
     << "the handset was programmed, `register` how many operations the register holds\n"
     << "afterwards (\"-\" when it cannot be opened), `message` kavo-cli's lines about it.\n\n"
     << "| fault | operation | result | verdict | message | handset | register | s |\n"
     << "|---|---|---|---|---|---|---|---|\n";
  for (const TRegisterCell& c : cells) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", c.seconds);
    md << "| " << c.fault << " | " << c.operation << " | exit " << c.exitCode << " | "
       << (c.problems.empty() ? "ok" : "FAIL: " + Escaped(Join(c.problems, "; "))) << " | "
       << Escaped(c.message) << " | " << c.written << " | " << (c.rows < 0 ? "-" : std::to_string(c.rows))
       << " | " << seconds << " |\n";
  }
  md << "\nThe register's faults:\n\n"
     << "- **register unavailable**: `--register` names a file inside a regular file, which\n"
     << "  can be neither opened nor created\n"
     << "- **register full**: the register's files may grow no further: kavo-cli runs with\n"
     << "  a file-size limit (RLIMIT_FSIZE) at the size they have, with an operation in the\n"
     << "  write-ahead log that another program holds open; the kernel refuses every write\n"
     << "  beyond it (EFBIG, where a full disk gives ENOSPC); SQLite reports a disk I/O\n"
     << "  error for it\n"
     << "- **register server gone**: a PostgreSQL server (tests/register/pg-server.sh) that\n"
     << "  stops at once (`pg_ctl -m immediate`) after the first of two handsets and stays\n"
     << "  away to the end of the run\n"
     << "\nWhat the cells show: the handset is programmed in every cell but one, where\n"
     << "`--require-register` and a register that cannot be opened stop kavo-cli before it\n"
     << "touches the cradle; the technician is told each time, with the register's name;\n"
     << "an operation the register could not take is not in it, and none is in it twice.\n";
  return md.str();
}

TEST(FaultMatrix, EveryCellEndsTellsWhatHappenedAndLosesNothing) {
  FaultMatrix matrix;
  const fs::path work = fs::current_path();
  fs::current_path(matrix.Folder());
  const TFault& clean = Faults().front();

  // The reference: what a clean handset holds and shows after each operation.
  TReference reference;
  reference.factory =
      ParseState(kavo::sim::FormatStateFile(kavo::sim::DefaultState(kavo::sim::DefaultProfile())));
  std::map<TOperation, TCell> cleanRuns;
  for (TOperation op : kOperations) {
    cleanRuns[op];
    reference.written[op];
  }
  std::vector<std::function<void()>> tasks;
  for (TOperation op : kOperations) {
    tasks.push_back([&, op] {
      cleanRuns[op] = matrix.Run(clean, op, TPacing::Tick, nullptr, &reference.written[op],
                                 op == TOperation::Connect ? &reference.readDocument : nullptr);
    });
  }
  InParallel(tasks, 4);
  for (const auto& [op, cell] : cleanRuns) {
    ASSERT_EQ(cell.result, TSessionResult::Ok) << OperationName(op) << ": " << cell.message;
  }
  ASSERT_NE(reference.written[TOperation::WriteAll], reference.factory);
  ASSERT_NE(reference.written[TOperation::ApplyTemplate], reference.factory);
  ASSERT_FALSE(reference.readDocument.empty());

  // The cells, in parallel: each its own session and handset. The permission cells
  // change the user of the whole process, so they run on their own afterwards.
  // The answer-paced column: read all and write all (connect is tick-paced up to its
  // read-all run, apply template writes as write all does) of the faults that reach the
  // dialogue, one of each kind: the refused port never does; the very slow answers go
  // as the slow ones, the over-long lines as the garbage (noise, then the time-out), the
  // late answers as the silent handset (the time-out). Their tick-paced cells stay.
  const std::set<std::string> sameAsAnother = {"very slow answers", "over-long lines", "late answers"};
  struct TPlanned {
    const TFault* fault;
    TOperation op;
    TPacing pacing;
  };
  std::vector<TPlanned> plan;
  for (const TFault& fault : Faults()) {
    for (TOperation op : kOperations) plan.push_back({&fault, op, TPacing::Tick});
  }
  for (const TFault& fault : Faults()) {
    if (fault.kind == TFaultKind::Permission || sameAsAnother.count(fault.name)) continue;
    for (TOperation op : {TOperation::ReadAll, TOperation::WriteAll}) {
      plan.push_back({&fault, op, TPacing::Answer});
    }
  }
  std::vector<TCell> cells(plan.size());
  for (bool permission : {false, true}) {
    tasks.clear();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      if ((plan[i].fault->kind == TFaultKind::Permission) != permission) continue;
      tasks.push_back([&, i] {
        cells[i] = matrix.Run(*plan[i].fault, plan[i].op, plan[i].pacing, &reference);
      });
    }
    InParallel(tasks, permission ? 1 : 8);
  }
  const std::vector<TRegisterCell> registerCells = RegisterCells(matrix.Folder());
  fs::current_path(work);

  for (const TRegisterCell& c : registerCells) {
    EXPECT_TRUE(c.problems.empty()) << c.fault << " x " << c.operation << ": " << Join(c.problems, "; ")
                                    << "\n  message: " << c.message;
  }
  for (const TCell& c : cells) {
    EXPECT_TRUE(c.problems.empty()) << c.fault << " x " << OperationName(c.op)
                                    << (c.pacing == TPacing::Answer ? " (answer-paced)" : "") << ": "
                                    << Join(c.problems, "; ") << "\n  result "
                                    << SessionResultName(c.result) << ", message: " << c.message
                                    << "\n  status line: " << c.status;
  }

  const std::string table = Table(cells) + RegisterTable(registerCells);
  const fs::path committed = fs::path(KAVO_SOURCE_DIR) / "docs" / "fault-matrix.md";
  {
    std::ofstream out(fs::path(KAVO_BINARY_DIR) / "fault-matrix.md");
    out << table;
  }
  const char* update = std::getenv("KAVO_UPDATE_FAULT_MATRIX");
  if (update && std::string(update) == "1") {
    std::ofstream out(committed);
    out << table;
    return;
  }
  const std::map<std::string, std::string> want = CommittedResults(committed);
  const std::string measuredFile = (fs::path(KAVO_BINARY_DIR) / "fault-matrix.md").string();
  const std::map<std::string, std::string> got = CommittedResults(measuredFile);
  EXPECT_EQ(got, want) << "the committed docs/fault-matrix.md differs from the measured "
                       << measuredFile << "; regenerate it with KAVO_UPDATE_FAULT_MATRIX=1";
}

}  // namespace
