// The controls of a native core window as it starts, one line each:
// element id, visible, enabled, checked, caption; for the page's smoke test
// to compare with what the page shows.
#include <cstdio>
#include <string>

#include "support/quiet_platform.h"
#include "window/Form1.h"

int main() {
    test_support::QuietPlatform platform;
    window::Form1 form(platform);
    const window::Controls& c = form.controls();
    for (window::ControlId id = 0; id < window::ControlId(c.size()); ++id) {
        const window::Control& r = c[id];
        std::string key = r.spec->name;
        if (r.spec->index >= 0) key += "_" + std::to_string(r.spec->index);
        std::printf("%s\t%d\t%d\t%d\t%s\n", key.c_str(), int(r.visible), int(r.enabled),
                    int(r.checked), r.caption.c_str());
    }
    return 0;
}
