/*
 * Turns the node trees under the live canvases into window rectangles, and draws, hit-tests or
 * reports from them. WalkAll makes the full pass: it arranges the layout groups, collects the
 * viewports, sorts the root canvases and hands each active node with its WalkState to a visitor.
 * AppendDraws, ForEachDrawn and HitTest differ mainly in that visitor. FrameOf instead steps down
 * one chain of ancestors through the same Advance, so both routes agree on rectangles and clips.
 * The canvas, viewport and chain lists are members refilled on each use, so a visitor must not
 * start another walk.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FitInside.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

CARHOP_REGISTER_SYSTEM(UISystem, 30);

namespace {
// A negative width marks "no clip". Zero width cannot serve for that, because it is a real clip
// that hides everything.
constexpr glm::vec4 kNoClip{0.0f, 0.0f, -1.0f, -1.0f};

// What a node hands down to its children. A layout point p lands on the window at offset + scale *
// p, and scale.y is negative because layout y runs up while window y runs down.
struct WalkState {
    glm::vec2 rectMin{0.0f};  // this node's rectangle in its layout space
    glm::vec2 size{0.0f};
    glm::vec2 offset{0.0f};  // that layout space -> window pixels
    glm::vec2 scale{1.0f};
    glm::vec4 window{0.0f};
    glm::vec4 clip = kNoClip;       // from scroll views above this node
    glm::vec4 childClip = kNoClip;  // what its children get
    float alpha = 1.0f;
    bool blocksRaycasts = true;
};

struct NodeParts {
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    FitInside* fit = nullptr;
};

// The first behaviour of each kind wins. A RectTransform counts even while disabled, so the node
// keeps its place, but a CanvasGroup or FitInside must be active and enabled to have an effect.
NodeParts PartsOf(const Node* n) {
    NodeParts p;
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
        Behaviour* b = n->GetBehaviour(i);
        if (b->IsDestroying()) continue;
        if (!p.rect)
            if (auto* r = dynamic_cast<RectTransform*>(b)) {
                p.rect = r;
                continue;
            }
        if (!p.group)
            if (auto* g = dynamic_cast<CanvasGroup*>(b); g && g->isActiveAndEnabled()) {
                p.group = g;
                continue;
            }
        if (!p.fit)
            if (auto* f = dynamic_cast<FitInside*>(b); f && f->isActiveAndEnabled()) p.fit = f;
    }
    return p;
}

// A rectangle of a layout space in window pixels; empty when its size is not positive.
glm::vec4 ToWindow(glm::vec2 offset, glm::vec2 scale, glm::vec2 rectMin, glm::vec2 size) {
    // The negative y scale swaps top and bottom, so the corners are sorted afterwards. With offset
    // (0, 2000), scale (2, -2), rectMin (10, 900) and size (100, 50), a is (20, 200) and b is
    // (220, 100), which gives x 20, y 100, width 200, height 100.
    const glm::vec2 a = offset + scale * rectMin;
    const glm::vec2 b = offset + scale * (rectMin + size);
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    glm::vec4 r(lo.x, lo.y, size.x > 0.0f ? hi.x - lo.x : 0.0f, size.y > 0.0f ? hi.y - lo.y : 0.0f);
    // One infinite or NaN value empties the whole rectangle, so it can neither be drawn nor hit.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(r[i])) return glm::vec4(0.0f);
    return r;
}

// Disjoint rectangles give a zero extent, never a negative one, since a negative width would read
// as "no clip" and reveal what should be hidden.
glm::vec4 Intersect(const glm::vec4& clip, const glm::vec4& r) {
    if (clip.z < 0.0f) return r;
    const float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
    const float x1 = std::min(clip.x + clip.z, r.x + r.z);
    const float y1 = std::min(clip.y + clip.w, r.y + r.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Contains(const glm::vec4& r, glm::vec2 p) {
    // The right and bottom edges are excluded, so a point on the border of two touching elements
    // belongs to one of them, and an empty rectangle contains nothing.
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w;
}

bool IsViewport(const Node* n, const std::vector<const Node*>& viewports) {
    return std::find(viewports.begin(), viewports.end(), n) != viewports.end();
}

// The whole canvas: the window, in reference pixels.
WalkState CanvasState(const Canvas& canvas, glm::vec2 screen) {
    const float sf = canvas.ScaleFactor();
    WalkState s;
    s.rectMin = glm::vec2(0.0f);
    // A 1000 x 2000 window at scale factor 2 is a canvas of 500 x 1000 units. Layout point (0,
    // 1000), the top-left corner, maps to 2000 - 2 * 1000 = 0, the top of the window.
    s.size = screen / sf;
    s.offset = {0.0f, screen.y};
    s.scale = {sf, -sf};
    s.window = {0.0f, 0.0f, screen.x, screen.y};
    return s;
}

// Moves the state from a parent into one of its children.
void Advance(const Node* n, const NodeParts& parts, const WalkState& parent,
             const std::vector<const Node*>& viewports, WalkState& self) {
    // Starting from a copy lets a node without a RectTransform pass its parent's rectangle, window
    // and mapping on unchanged.
    self = parent;
    self.clip = parent.childClip;
    if (parts.rect) {
        glm::vec2 rMin, size, pivotPoint;
        parts.rect->Place(parent.rectMin, parent.size, rMin, size, pivotPoint);
        glm::vec2 s(n->localScale());
        // The fit factor joins the node's own scale before the offset is computed, so it also acts
        // about the pivot.
        if (parts.fit)
            s *= parts.fit->FactorFor(parent.rectMin, parent.size, rMin, size, pivotPoint, s);
        // Shifts the offset so that the pivot point stays put while everything else scales around
        // it. With parent offset 0, parent scale 2, pivot 100 and s 0.5, the offset becomes 100
        // and the scale 1, so the pivot still lands on pixel 200.
        self.offset = parent.offset + parent.scale * pivotPoint * (glm::vec2(1.0f) - s);
        self.scale = parent.scale * s;
        self.rectMin = rMin;
        self.size = size;
        self.window = ToWindow(self.offset, self.scale, rMin, size);
    }
    if (parts.group) {
        self.alpha *= parts.group->alpha;
        // Once a group stops blocking raycasts, no group further down can turn that back on.
        self.blocksRaycasts = self.blocksRaycasts && parts.group->blocksRaycasts;
    }
    // A viewport clips its children but not itself, hence two clips. Nested viewports narrow the
    // clip to their overlap.
    self.childClip = IsViewport(n, viewports) ? Intersect(self.clip, self.window) : self.clip;
}

template <class Visit>
void WalkNode(Node* n, const WalkState& s, const std::vector<const Node*>& viewports,
              Visit& visit) {
    // Visiting before the children gives draw order, which HitTest relies on. What the visitor
    // does has no say in whether the children are walked.
    visit(n, s);
    for (std::size_t i = 0; i < n->childCount(); ++i) {
        Node* k = n->GetChild(i);
        if (!k->activeInHierarchy()) continue;
        WalkState ks;
        Advance(k, PartsOf(k), s, viewports, ks);
        WalkNode(k, ks, viewports, visit);
    }
}

glm::vec2 ScreenSize() {
    const Engine* e = Engine::Current();
    // Without an engine the size is zero, which both WalkAll and FrameOf take as nothing to lay
    // out.
    if (!e) return glm::vec2(0.0f);
    return {static_cast<float>(e->ScreenWidth()), static_cast<float>(e->ScreenHeight())};
}
}  // namespace

UISystem* UISystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

// --- registration ------------------------------------------------------------------------

void UISystem::AddCanvas(Canvas* c) {
    canvases.Add(c);
}
void UISystem::RemoveCanvas(Canvas* c) {
    canvases.Remove(c);
}
void UISystem::AddSelectable(Selectable* s) {
    selectables.Add(s);
}
void UISystem::RemoveSelectable(Selectable* s) {
    selectables.Remove(s);
}
void UISystem::AddScrollRect(ScrollRect* s) {
    scrollRects.Add(s);
}
void UISystem::RemoveScrollRect(ScrollRect* s) {
    scrollRects.Remove(s);
}
void UISystem::AddLayoutGroup(GridLayoutGroup* g) {
    layoutGroups.Add(g);
}
void UISystem::RemoveLayoutGroup(GridLayoutGroup* g) {
    layoutGroups.Remove(g);
}

void UISystem::ArrangeLayoutGroups() {
    // Arranging a group may ask for a layout that leads back here. The flag ends that inner call
    // at once instead of recursing.
    if (arranging) return;
    arranging = true;
    // In the order they were enabled: a loaded tree enables parents first, so an inner group
    // that fits its width sees the cell its outer group gave it.
    layoutGroups.ForEach([](GridLayoutGroup* g) { g->Arrange(); });
    arranging = false;
}

InputField* UISystem::FocusedInputField() const {
    return focused.Get();
}
void UISystem::SetFocusedInputField(InputField* field) {
    focused = field;
}

// --- layout --------------------------------------------------------------------------------

Canvas* UISystem::RootCanvasOf(const Node* node) {
    Canvas* top = nullptr;
    // The loop runs to the top of the tree without stopping at the first match, so the outermost
    // live canvas wins. A disabled canvas on the way is ignored.
    for (const Node* n = node; n; n = n->parent())
        if (Canvas* c = n->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) top = c;
    return top;
}

void UISystem::CollectViewports() {
    viewportNodes.clear();
    scrollRects.ForEach([this](ScrollRect* s) {
        if (RectTransform* v = s->Viewport()) viewportNodes.push_back(v->node());
    });
}

template <class Visit>
void UISystem::WalkAll(Visit& visit) {
    const glm::vec2 screen = ScreenSize();
    if (!(screen.x > 0.0f && screen.y > 0.0f)) return;
    // Groups move and resize their children, so they must run before any rectangle is computed.
    ArrangeLayoutGroups();
    CollectViewports();
    // A canvas nested in another live canvas is left out, since the walk of its root reaches it
    // and listing it would visit it twice. Equal sortingOrder values keep the order of enabling,
    // so the later canvas ends up on top.
    roots.clear();
    canvases.ForEach([this](Canvas* c) {
        if (c->isActiveAndEnabled() && RootCanvasOf(c->node()) == c) roots.push_back(c);
    });
    // Insertion sort: stable, and no scratch allocation for the handful of canvases.
    for (std::size_t i = 1; i < roots.size(); ++i)
        for (std::size_t j = i; j > 0 && roots[j - 1]->sortingOrder > roots[j]->sortingOrder; --j)
            std::swap(roots[j - 1], roots[j]);
    for (Canvas* c : roots) {
        WalkState s = CanvasState(*c, screen);
        const NodeParts parts = PartsOf(c->node());
        // The root never goes through Advance, so its own group and viewport clip are applied
        // here.
        if (parts.group) {
            s.alpha = parts.group->alpha;
            s.blocksRaycasts = parts.group->blocksRaycasts;
        }
        s.childClip = IsViewport(c->node(), viewportNodes) ? s.window : kNoClip;
        WalkNode(c->node(), s, viewportNodes, visit);
    }
}

bool UISystem::FrameOf(const Node* node, UINodeFrame& out) {
    ArrangeLayoutGroups();
    return FrameOfWithoutArranging(node, out);
}

bool UISystem::FrameOfWithoutArranging(const Node* node, UINodeFrame& out) {
    if (!node || !node->activeInHierarchy()) return false;
    Canvas* root = RootCanvasOf(node);
    const glm::vec2 screen = ScreenSize();
    if (!root || !(screen.x > 0.0f && screen.y > 0.0f)) return false;
    CollectViewports();
    chain.clear();
    // Gathered from the node upward and then replayed in reverse, because each state derives from
    // its parent's. For the root canvas node itself the chain is empty and the frame is the whole
    // canvas.
    for (const Node* n = node; n != root->node(); n = n->parent()) chain.push_back(n);
    WalkState s = CanvasState(*root, screen);
    s.childClip = IsViewport(root->node(), viewportNodes) ? s.window : kNoClip;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        WalkState next;
        Advance(*it, PartsOf(*it), s, viewportNodes, next);
        s = next;
    }
    out.rectMin = s.rectMin;
    out.size = s.size;
    out.contentToWindowOffset = s.offset;
    out.contentToWindowScale = s.scale;
    out.window = s.window;
    out.clip = s.clip;
    return true;
}

// --- drawing -------------------------------------------------------------------------------

void UISystem::AppendDraws(std::vector<UIDraw>& out, std::vector<std::string>* spareStrings) {
    // Tints must be in place before the graphics are asked to draw, or they would show the
    // previous state.
    selectables.ForEach([](Selectable* s) { s->ApplyTransition(); });
    auto visit = [&out, spareStrings](Node* n, const WalkState& s) {
        // Skips this node only. Its children are still visited and may have a size of their own.
        if (s.window.z <= 0.0f || s.window.w <= 0.0f) return;
        UIDrawContext ctx;
        ctx.spareStrings = spareStrings;
        ctx.rect = s.window;
        ctx.clip = s.clip;
        ctx.alpha = s.alpha;
        ctx.pixelScale = std::fabs(s.scale.y);
        if (ctx.clip.z >= 0.0f) {
            // Rows scrolled out of a list cost nothing to draw.
            const glm::vec4 visible = Intersect(ctx.clip, ctx.rect);
            if (visible.z <= 0.0f || visible.w <= 0.0f) return;
        }
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (auto* g = dynamic_cast<const Graphic*>(n->GetBehaviour(i));
                g && g->isActiveAndEnabled())
                g->AppendDraw(out, ctx);
    };
    WalkAll(visit);
}

// Unlike drawing, this also reports nodes that are empty or fully clipped, so the caller has to
// compare window and clip itself.
void UISystem::ForEachDrawn(const std::function<void(const Node*, const UIDrawnNode&)>& visit) {
    auto each = [&visit](Node* n, const WalkState& s) {
        UIDrawnNode d;
        d.window = s.window;
        d.clip = s.clip;
        d.alpha = s.alpha;
        visit(n, d);
    };
    WalkAll(each);
}

void UISystem::Contribute(RenderFrame& frame) {
    AppendDraws(frame.ui, &frame.spareStrings);
}

Node* UISystem::HitTest(glm::vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    Node* hit = nullptr;
    auto visit = [&hit, p](Node* n, const WalkState& s) {
        if (!s.blocksRaycasts || !Contains(s.window, p)) return;
        if (s.clip.z >= 0.0f && !Contains(s.clip, p)) return;
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (auto* g = dynamic_cast<const Graphic*>(n->GetBehaviour(i));
                g && g->raycastTarget && g->isActiveAndEnabled()) {
                // Later visits overwrite earlier ones, so the last match, the one drawn on top,
                // remains. The return below only ends the search through this node's behaviours.
                hit = n;
                return;
            }
    };
    WalkAll(visit);
    return hit;
}
