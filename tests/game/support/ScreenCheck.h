// ScreenCheck: whether the UI elements a player needs on a screen are whole and in sight, as
// the UI is laid out for drawing now. An element fails when any of it lies outside the window,
// outside the scroll view that shows it, or under a graphic drawn after it that is not part of
// it (another control, a panel, the banner strip of the ads canvas, a popup's dimming).
// A graphic counts as covering when it is at least faintly opaque: an image or a text whose
// drawn alpha is 0.3 or more (a fully transparent hit area or a faint tint does not hide).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace screen_check {

inline glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

inline bool Inside(const glm::vec4& r, const glm::vec4& box, float slack = 0.5f) {
    return r.x >= box.x - slack && r.y >= box.y - slack && r.x + r.z <= box.x + box.z + slack &&
           r.y + r.w <= box.y + box.w + slack;
}

inline std::string Rect(const glm::vec4& r) {
    return fmt::format("({:.0f}, {:.0f}) {:.0f}x{:.0f}", r.x, r.y, r.z, r.w);
}

// What a node's graphics hide of whatever lies under them, in window pixels (zero: nothing).
inline glm::vec4 CoverOf(const Node* n, const UIDrawnNode& d) {
    glm::vec4 area(0.0f);
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
        const auto* g = dynamic_cast<const Graphic*>(n->GetBehaviour(i));
        if (!g || !g->isActiveAndEnabled() || g->DrawColor(d.alpha).a < 0.3f) continue;
        if (const auto* t = dynamic_cast<const Text*>(g); t && t->text.empty()) continue;
        glm::vec4 r = d.window;
        if (const auto* im = dynamic_cast<const Image*>(g); im && im->preserveAspect) {
            const float side = std::min(r.z, r.w);
            r = {r.x + (r.z - side) / 2, r.y + (r.w - side) / 2, side, side};
        }
        if (d.clip.z >= 0.0f) r = Intersect(r, d.clip);
        if (r.z * r.w > area.z * area.w) area = r;
    }
    return area;
}

struct Drawn {
    const Node* node;
    UIDrawnNode at;
};

inline std::vector<Drawn> DrawnNow() {
    std::vector<Drawn> all;
    if (UISystem* ui = UISystem::Current())
        ui->ForEachDrawn([&all](const Node* n, const UIDrawnNode& d) { all.push_back({n, d}); });
    return all;
}

// One line per fault of the element n, named `path` in them; none when it is whole and in
// sight.
inline std::vector<std::string> Faults(const std::vector<Drawn>& all, const Node* n,
                                       const std::string& path) {
    std::vector<std::string> out;
    const Engine& e = Engine::Get();
    if (!n || !n->activeInHierarchy()) return {path + " is not shown"};
    const auto at =
        std::find_if(all.begin(), all.end(), [n](const Drawn& d) { return d.node == n; });
    if (at == all.end()) return {path + " is not under a drawn canvas"};
    const glm::vec4 r = at->at.window;
    if (r.z <= 0.0f || r.w <= 0.0f) return {path + " has no size"};
    const glm::vec4 window(0.0f, 0.0f, static_cast<float>(e.ScreenWidth()),
                           static_cast<float>(e.ScreenHeight()));
    if (!Inside(r, window)) out.push_back(path + " is cut by the window: " + Rect(r));
    if (at->at.clip.z >= 0.0f && !Inside(r, at->at.clip))
        out.push_back(path + " is cut by its scroll view: " + Rect(r) + " in " + Rect(at->at.clip));
    for (auto it = at + 1; it != all.end(); ++it) {
        if (it->node == n || it->node->IsChildOf(n)) continue;
        const glm::vec4 hit = Intersect(r, CoverOf(it->node, it->at));
        if (hit.z > 1.0f && hit.w > 1.0f) {
            out.push_back(path + " " + Rect(r) + " is covered by " + it->node->Path() + " " +
                          Rect(it->at.window));
            break;
        }
    }
    return out;
}

}  // namespace screen_check
