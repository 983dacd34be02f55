#pragma once

// The main window that hosts the engine: starts the engine's view when the window has been created, registers the
// platform services, makes the view its content and shows itself once the engine has drawn its first frame. The
// engine sees every top-level message first.

#include "engine_project.h"
#include "win32_window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pos::host {

// The engine's view controller as the window uses it.
class ViewController
{
public:
    virtual ~ViewController() = default;
    // False when the engine did not start; no other operation is then called.
    virtual bool hasEngine() const = 0;
    // The view's native window; null when there is none.
    virtual HWND viewWindow() = 0;
    virtual void *registrarFor(std::string_view name) = 0;
    virtual void registerService(std::string_view name, void *registrar) = 0;
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    // The engine's answer to a top-level message, or none.
    virtual std::optional<LRESULT> offerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    virtual void reloadSystemFonts() = 0;
};

// Creates the view controller of a given size for a project; null when the engine cannot be had at all.
using ViewControllerFactory =
    std::function<std::unique_ptr<ViewController>(int width, int height, const EngineProject &project)>;

class EngineHostWindow : public Win32Window
{
public:
    EngineHostWindow(EngineProject project, ViewControllerFactory factory);
    ~EngineHostWindow() override;

    ViewController *viewController() const { return m_controller.get(); }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    EngineProject m_project;
    ViewControllerFactory m_factory;
    std::unique_ptr<ViewController> m_controller;
};

} // namespace pos::host
