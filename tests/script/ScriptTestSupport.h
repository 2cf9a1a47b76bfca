// What the bridge's tests need around them: the actors' fixture (SDL
// headless, a stage, a controller and the root actor) with the script
// bridge installed and the engine started.
#ifndef TVK_TESTS_SCRIPT_SCRIPTTESTSUPPORT_H
#define TVK_TESTS_SCRIPT_SCRIPTTESTSUPPORT_H

#include <string>

#include "interpreter/script_driver.h"
#include "script/ScriptBridge.h"
#include "script/ScriptEngine.h"
#include "tests/actors/ActorTestFixture.h"

using namespace interp;

class ScriptTestFixture : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    InstallScriptBridge();
    InitScriptEngine();
    ClearScriptMessages();
  }

  void TearDown() override {
    ClearScriptMessages();
    ActorTestFixture::TearDown();
  }

  static std::string Output() {
    tvkString copy(GetScriptOutput());
    return copy.GetCharBuf();
  }

  // Compiles a text in the global environment, its top-level statements
  // run; the messages it printed.
  static std::string Declare(const std::string& text) {
    ClearScriptMessages();
    bool runs = ScriptTopLevelRuns();
    SetScriptTopLevelRuns(true);
    run_script_text(text.c_str());
    SetScriptTopLevelRuns(runs);
    std::string messages = Output();
    ClearScriptMessages();
    return messages;
  }
};

#endif
