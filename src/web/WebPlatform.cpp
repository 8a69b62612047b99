#include "web/WebPlatform.h"

#include <emscripten.h>

#include <utility>

// The page's script sets Module.kusabiShell before the first window starts.
// (clang-format would lay the JavaScript out as C++.)
// clang-format off
EM_JS(void, kusabi_js_ask_name, (const char* prompt, const char* title), {
    Module.kusabiShell.askName(UTF8ToString(prompt), UTF8ToString(title));
});
EM_JS(void, kusabi_js_print, (int pdf), { Module.kusabiShell.print(pdf !== 0); });
EM_JS(void, kusabi_js_message, (const char* text, int question), {
    Module.kusabiShell.message(UTF8ToString(text), question !== 0);
});
EM_JS(void, kusabi_js_end, (), { Module.kusabiShell.end(); });
// clang-format on

namespace web {
namespace {

// Runs a stored answer once: it is cleared first, since the answer may ask
// the next question of the same kind.
template <typename F, typename... A>
void once(F& f, A&&... args) {
    if (!f) return;
    auto run = std::move(f);
    f = nullptr;
    run(std::forward<A>(args)...);
}

}  // namespace

void WebPlatform::askName(const std::string& prompt, const std::string& title,
                          std::function<void(const std::string&)> answer) {
    name_ = std::move(answer);
    kusabi_js_ask_name(prompt.c_str(), title.c_str());
}

void WebPlatform::printWindow(std::function<void(window::PrintOutcome)> done) {
    print_ = std::move(done);
    kusabi_js_print(0);
}

void WebPlatform::offerPdf(const std::string& message, std::function<void(bool)> answer) {
    offer_ = std::move(answer);
    kusabi_js_message(message.c_str(), 1);
}

// A page cannot write a file where it likes: the browser's print dialog,
// which offers "Save as PDF", stands in for the file dialog.
void WebPlatform::savePdf(const std::string&, std::function<void(window::PdfOutcome)> done) {
    save_ = std::move(done);
    kusabi_js_print(1);
}

void WebPlatform::tell(const std::string& message) {
    kusabi_js_message(message.c_str(), 0);
}

void WebPlatform::endProgram() {
    kusabi_js_end();
}

void WebPlatform::answerName(const std::string& name) {
    once(name_, name);
}

// The browser does not say whether the page reached a printer; handing it
// to the print dialog is all a page can do.
void WebPlatform::printed() {
    once(print_, window::PrintOutcome::Printed);
    once(save_, window::PdfOutcome::Saved);
}

void WebPlatform::answerPdf(bool wanted) {
    once(offer_, wanted);
}

}  // namespace web
