// The real host with the plug-in loaded from its module, as a user starts it: the tool window
// is reached only through the host's menu and the mouse, and a restart is a quit followed by
// a new start over the same settings folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinResources.h"
#include "platform/win/WinUser.h"
#include "plugin/settings/Settings.h"
#include "plugin/settings/SettingsFile.h"
#include "tests/support/PdfBuilder.h"
#include "viewer/host/HostApp.h"
#include "viewer/loader/PluginLoader.h"

class ToolWindowHost : public testing::Test {
  protected:
    static constexpr const char* kCommand = "KLOV:ORAlone";
    static constexpr RECT kStartRect{300, 100, 500, 300};

    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // The plug-in stays mapped from one start to the next within a process, so every test
        // begins from a settings file of its own.
        Settings start;
        start.toolWindowRect = {kStartRect.left, kStartRect.top, kStartRect.right,
                                kStartRect.bottom};
        writeSettings(start);
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        startHost();
    }

    void TearDown() override {
        quitHost();
        desktop::Reset(800, 600);
        unsetenv("XDG_CONFIG_HOME");
        Script::Get().reset();
    }

    void startHost() {
        desktop::Reset(800, 600);
        viewer::HostConfig config;
        config.echoAlerts = false;
        app = &viewer::HostApp::start(config);
        ASSERT_EQ(loader.load(ORLENTA_PLUGIN_PATH).state, viewer::PluginState::Running);
        app->notify(kAVAppDidInitialize);
        desktop::PumpMessages();
    }

    // The host is about to quit (the settings are written), quits, and starts again.
    void restartHost() {
        quitHost();
        startHost();
    }

    // The same, with the settings file replaced while the host is down.
    void restartWith(const Settings& stored) {
        quitHost();
        writeSettings(stored);
        startHost();
    }

    void quitHost() {
        if (app == nullptr) {
            return;
        }
        app->notify(kAVAppWillQuit);
        loader.unloadAll();
        viewer::HostApp::shutdown();
        app = nullptr;
    }

    void writeSettings(const Settings& s) {
        std::filesystem::create_directories(config_.path() / "Orlenta");
        const auto bytes = encodeSettings(s, SettingsTimestamp{1, 1, 2026, 0, 0, 0});
        std::ofstream(config_.path() / "Orlenta" / "Orlenta.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // The open tool window: the one window the host routes keys to. Null when none.
    HWND toolWindow() const {
        if (app == nullptr || app->modelessDialogs().size() != 1) {
            return nullptr;
        }
        return *app->modelessDialogs().begin();
    }

    HWND openThroughMenu() {
        EXPECT_TRUE(app->menuItemEnabled(kCommand));
        EXPECT_EQ(app->executeMenuItem(kCommand), viewer::HostApp::CommandResult::Done);
        desktop::PumpMessages();
        return toolWindow();
    }

    static RECT screenRect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    static SIZE size(HWND hwnd) {
        const RECT r = screenRect(hwnd);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    static POINT screenPoint(HWND hwnd, POINT client) {
        ClientToScreen(hwnd, &client);
        return client;
    }
    static COLORREF pixel(HWND hwnd, POINT client) {
        const POINT p = screenPoint(hwnd, client);
        return desktop::ScreenPixel(p.x, p.y);
    }
    static HWND child(HWND hwnd, int id) { return user::FindControl(hwnd, id); }

    // Presses the grip and drags it by (dx, dy).
    static void dragGrip(HWND hwnd, int dx, int dy) {
        const SIZE s = size(hwnd);
        const POINT grip{s.cx - 10, s.cy - 10};
        user::Drag(hwnd, grip, POINT{grip.x + dx, grip.y + dy});
        desktop::PumpMessages();
    }
    static void click(HWND button) {
        user::Click(button);
        desktop::PumpMessages();
    }

    static std::string artifact(const std::string& name) {
        return std::string(TOOLWINDOW_ARTIFACT_DIR) + "/" + name;
    }

    testsupport::TempDir config_;
    viewer::PluginLoader loader;
    viewer::HostApp* app = nullptr;
};
