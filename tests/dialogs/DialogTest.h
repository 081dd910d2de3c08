// A clean desktop, script, message-box log and Settings for every dialog test, and a fake host
// that counts the modal calls the progress window makes.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/Windows.h"
#include "plugin/settings/Settings.h"
#include "tests/support/FakeHost.h"

struct ModalCalls {
    int windowsMade = 0;
    int windowsDestroyed = 0;
    HWND lastPlatformThing = reinterpret_cast<HWND>(1);
    int begins = 0;
    int ends = 0;
    AVWindow lastModalWindow = nullptr;

    static ModalCalls& get() {
        static ModalCalls calls;
        return calls;
    }
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::Reset(800, 600);
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        ClearMessageBoxLog();
        settings() = Settings{};
        ModalCalls::get() = ModalCalls{};
        host_.setEntry(HostTable::AcroView, AVWindowNewFromPlatformThingSEL,
                       reinterpret_cast<HFTEntry>(&newWindow));
        host_.setEntry(HostTable::AcroView, AVWindowDestroySEL,
                       reinterpret_cast<HFTEntry>(&destroyWindow));
        host_.setEntry(HostTable::AcroView, AVAppBeginModalSEL,
                       reinterpret_cast<HFTEntry>(&beginModal));
        host_.setEntry(HostTable::AcroView, AVAppEndModalSEL,
                       reinterpret_cast<HFTEntry>(&endModal));
    }
    void TearDown() override {
        desktop::Reset(800, 600);
        Script::Get().reset();
    }

    // Every queued step ran and none failed.
    static void expectScriptDone() {
        EXPECT_EQ(Script::Get().pending(), 0u);
        for (const std::string& e : Script::Get().errors()) {
            ADD_FAILURE() << e;
        }
    }

    // A folder of this test, made afresh.
    static std::string freshFolder(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("orlenta_dialogs_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir.string();
    }

  private:
    static AVWindow newWindow(ASInt32, ASUns32, void*, ExtensionID, HWND thing) {
        ModalCalls& c = ModalCalls::get();
        c.lastPlatformThing = thing;
        return reinterpret_cast<AVWindow>(static_cast<std::uintptr_t>(0x1000 + ++c.windowsMade));
    }
    static void destroyWindow(AVWindow) { ++ModalCalls::get().windowsDestroyed; }
    static void beginModal(AVWindow window) {
        ++ModalCalls::get().begins;
        ModalCalls::get().lastModalWindow = window;
    }
    static void endModal() { ++ModalCalls::get().ends; }

    FakeHost host_;
};

// A step that looks at the current window (the dialog the last wait found) and always succeeds;
// the test checks what it saw after the dialog has closed.
inline Script& look(std::string description, std::function<void(HWND dialog)> see) {
    return Script::Get().step(std::move(description),
                              [see = std::move(see)](Script& script, std::string&) {
                                  see(script.current());
                                  return Script::Result::Done;
                              });
}

inline bool enabled(HWND dialog, int id) {
    return IsWindowEnabled(user::FindControl(dialog, id)) != FALSE;
}
