#include "engine_host_window.h"

namespace pos::host {

namespace {

class ServicesOfController : public ServiceEngine
{
public:
    explicit ServicesOfController(ViewController &controller)
        : m_controller(controller)
    {
    }
    void *registrarFor(std::string_view name) override { return m_controller.registrarFor(name); }
    void registerService(const HostService &service, void *registrar) override
    {
        m_controller.registerService(service.name, registrar);
    }

private:
    ViewController &m_controller;
};

} // namespace

EngineHostWindow::EngineHostWindow(EngineProject project, ViewControllerFactory factory)
    : m_project(std::move(project))
    , m_factory(std::move(factory))
{
}

EngineHostWindow::~EngineHostWindow()
{
    // The engine goes before the window it lives in.
    m_controller.reset();
}

bool EngineHostWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;
    const RECT area = ClientArea();
    m_controller.reset();
    m_controller = m_factory ? m_factory(area.right - area.left, area.bottom - area.top, m_project) : nullptr;
    if (!m_controller || !m_controller->hasEngine() || !m_controller->viewWindow())
        return false;
    ServicesOfController services(*m_controller);
    registerAllServices(hostServices(), services);
    AttachContent(m_controller->viewWindow());
    // Holds the window without owning it; the controller, which keeps the callback, dies before the window object.
    m_controller->setNextFrameCallback([this] { Reveal(); });
    // Only now: a frame drawn before the callback was set would leave the window hidden.
    m_controller->forceRedraw();
    return true;
}

void EngineHostWindow::BeforeDestroy()
{
    m_controller.reset();
    Win32Window::BeforeDestroy();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (m_controller) {
        if (const std::optional<LRESULT> answer = m_controller->offerMessage(window, message, wparam, lparam))
            return *answer;
    }
    if (message == WM_FONTCHANGE && m_controller)
        m_controller->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace pos::host
