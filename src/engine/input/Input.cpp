// Input.cpp: the pointer and text the platform feeds in, turned into queries and the
// press / drag / click calls behaviours receive during the input phase.
//
// Sections, in file order:
//   window checks          what counts as a usable position on the screen
//   queries                button state, position, axes, what the pointer is over
//   feeding                queued pointer events and text from the app or the bot
//   bot helpers            where a node sits on screen; press and click it by events
//   the input phase        BeginFrame replays the queue: down, move, up, hover
//   targets                UI first, then the world by ray; delivery to the handlers

#include "engine/input/Input.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/camera/Camera.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIPointerHandler.h"
#include "engine/ui/UISystem.h"

// Replays queued pointer events against the UI and the 3D scene, and answers questions about the
// pointer's state. The static injection calls find the running engine's instance; pointer events
// pass through Queue and wait for BeginFrame, which hands them in order to HandleDown, HandleMove
// and HandleUp. Those update the shared position, press and drag state, choose a node with
// PressTargetAt or PickWorld, and call its behaviours through Deliver. Deliver builds its event
// data from that shared state, so a handler must update position and eventDelta before delivering.
// Text skips the queue and reaches the focused field at once.
CARHOP_REGISTER_SYSTEM(Input, 10);

// --- window checks -----------------------------------------------------------------------

namespace {
// Far beyond any window; what lies past it is a broken event, not a position.
constexpr float kMaxCoordinate = 1.0e6f;

// The limit is inclusive: x = 1000000 passes and x = 1500000 does not. NaN and infinity fail too,
// so positions stored from the queue can be subtracted and compared without spreading NaN into the
// deltas.
bool Usable(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate &&
           std::fabs(p.y) <= kMaxCoordinate;
}

glm::vec2 ScreenSize() {
    const Engine* e = Engine::Current();
    if (!e) return glm::vec2(0.0f);
    return {static_cast<float>(e->ScreenWidth()), static_cast<float>(e->ScreenHeight())};
}

// Left and top edges are inside, right and bottom outside: in a 1280 pixel wide window x = 0
// counts and x = 1280 does not. Without an engine the size is zero, so no point is on screen.
bool OnScreen(glm::vec2 p) {
    const glm::vec2 s = ScreenSize();
    return p.x >= 0.0f && p.y >= 0.0f && p.x < s.x && p.y < s.y;
}
}  // namespace

Input* Input::Instance() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<Input>() : nullptr;
}

// --- queries -----------------------------------------------------------------------------

bool Input::GetMouseButtonDown(int button) {
    const Input* in = Instance();
    return button == 0 && in && in->downThisFrame;
}

bool Input::GetMouseButton(int button) {
    const Input* in = Instance();
    return button == 0 && in && in->held;
}

// A tap whose Down and Up are replayed in one frame makes this and GetMouseButtonDown both true
// while GetMouseButton already reads false. Both flags last until the next BeginFrame.
bool Input::GetMouseButtonUp(int button) {
    const Input* in = Instance();
    return button == 0 && in && in->upThisFrame;
}

glm::vec2 Input::mousePosition() {
    const Input* in = Instance();
    return in ? in->position : glm::vec2(0.0f);
}

glm::vec2 Input::pointerDelta() {
    const Input* in = Instance();
    return in ? in->frameDelta : glm::vec2(0.0f);
}

float Input::GetAxis(std::string_view axisName) {
    Input* in = Instance();
    if (!in) return 0.0f;
    const float width = ScreenSize().x;
    // In a 1000 pixel wide window a 50 pixel move gives 50 * 20 / 1000 = 1. A zero width yields 0
    // instead of a division by zero.
    const float perPixel = width > 0.0f ? kAxisUnitsPerScreenWidth / width : 0.0f;
    if (axisName == "Mouse X") return in->frameDelta.x * perPixel;
    // Height is scaled by the window width too, so equal finger travel gives equal values on both
    // axes. The sign flips because window y grows downwards: 50 pixels down in that window reads
    // -1.
    if (axisName == "Mouse Y") return -in->frameDelta.y * perPixel;
    for (const auto& name : in->unknownAxes)
        if (name == axisName) return 0.0f;
    in->unknownAxes.emplace_back(axisName);
    Log::Error(fmt::format(
        "Input.GetAxis: unknown axis '{}' (there are \"Mouse X\" and \"Mouse Y\")", axisName));
    return 0.0f;
}

bool Input::IsPointerOverUI() {
    const Input* in = Instance();
    UISystem* ui = UISystem::Current();
    // Until a first event arrives the position is just its (0, 0) default, which could hit an
    // element in the top-left corner; known rules that out.
    return in && ui && in->known && ui->HitTest(in->position) != nullptr;
}

Node* Input::PressedNode() {
    const Input* in = Instance();
    return in && in->held ? in->pressed.Get() : nullptr;
}

// --- feeding -------------------------------------------------------------------------------

void Input::InjectPointer(PointerPhase phase, glm::vec2 windowPixels) {
    if (injectionsMuted) return;
    // The tap gets the event before Queue filters or merges it, so a recording holds the raw
    // stream, including events that are then dropped.
    if (inputTap) inputTap->Pointer(phase, windowPixels);
    if (Input* in = Instance()) in->Queue(phase, windowPixels);
}

void Input::Queue(PointerPhase phase, glm::vec2 p, bool cancel) {
    const bool knownPhase =
        phase == PointerPhase::Down || phase == PointerPhase::Move || phase == PointerPhase::Up;
    if (!knownPhase || !Usable(p)) {
        ++droppedEvents;
        return;
    }
    // Merging stops at a Down or Up, so the point a press starts from is kept: Move a, Move b,
    // Down, Move c leaves Move b, Down, Move c. No distance is lost, since HandleMove measures
    // from the last position. The test precedes the size check, so a full queue ending in a Move
    // still takes the newest position.
    if (phase == PointerPhase::Move && !queue.empty() && queue.back().phase == PointerPhase::Move) {
        queue.back().position = p;
        return;
    }
    if (queue.size() >= kMaxQueuedEvents) {
        ++droppedEvents;
        return;
    }
    queue.push_back({phase, p, cancel});
}

// Acts on the field focused right now, while pointer events wait for the next frame. A Down
// injected just before this has not moved the focus yet.
void Input::InjectText(const std::string& text) {
    if (injectionsMuted) return;
    if (inputTap) inputTap->Text(text);
    UISystem* ui = UISystem::Current();
    if (InputField* f = ui ? ui->FocusedInputField() : nullptr) f->InjectText(text);
}

void Input::SubmitText() {
    if (injectionsMuted) return;
    if (inputTap) inputTap->Submit();
    UISystem* ui = UISystem::Current();
    if (InputField* f = ui ? ui->FocusedInputField() : nullptr) f->SubmitText();
}

// --- bot helpers ---------------------------------------------------------------------------

bool Input::ScreenPositionOf(const Node* node, glm::vec2& out) {
    if (!node || !node->activeInHierarchy()) return false;
    if (UISystem::RootCanvasOf(node)) {
        UISystem* ui = UISystem::Current();
        UINodeFrame f;
        if (!ui || !ui->FrameOf(node, f) || f.window.z <= 0.0f || f.window.w <= 0.0f) return false;
        // The frame is x, y, width, height: a window of (100, 40, 200, 60) has its centre at (200,
        // 70). A negative clip width means no clipping.
        const glm::vec2 centre(f.window.x + f.window.z * 0.5f, f.window.y + f.window.w * 0.5f);
        if (f.clip.z >= 0.0f && !(centre.x >= f.clip.x && centre.y >= f.clip.y &&
                                  centre.x < f.clip.x + f.clip.z && centre.y < f.clip.y + f.clip.w))
            return false;  // scrolled out of its list
        if (!OnScreen(centre)) return false;
        out = centre;
        return true;
    }
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(node->position());
    // Writing the depth test as a negated comparison also rejects a NaN depth, which s.z <= 0
    // would let through.
    if (!(s.z > 0.0f) || !Usable({s.x, s.y}) || !OnScreen({s.x, s.y})) return false;
    out = {s.x, s.y};
    return true;
}

bool Input::PressOnNode(const Node* node) {
    glm::vec2 p;
    if (!ScreenPositionOf(node, p)) return false;
    InjectPointer(PointerPhase::Down, p);
    return true;
}

bool Input::ClickNode(const Node* node) {
    glm::vec2 p;
    if (!ScreenPositionOf(node, p)) return false;
    InjectPointer(PointerPhase::Down, p);
    // Both events share one point, so HandleUp sees no movement and repeats its target test
    // exactly where the press landed.
    InjectPointer(PointerPhase::Up, p);
    return true;
}

bool Input::GetKeyDown(KeyCode key) {
    const Input* in = Instance();
    return in && (in->keysDown & (1u << static_cast<unsigned>(key))) != 0;
}

void Input::InjectKey(KeyCode key) {
    if (injectionsMuted) return;
    if (inputTap) inputTap->Key(key);
    // One bit per key: Escape is 0 and sets bit 0. Several presses before the next BeginFrame
    // merge into one.
    if (Input* in = Instance()) in->keysQueued |= 1u << static_cast<unsigned>(key);
}

void Input::ReleasePointer() {
    if (injectionsMuted) return;
    if (inputTap) inputTap->Release();
    if (Input* in = Instance()) {
        // Events still queued will move the pointer before this Up is replayed, so it takes the
        // last queued position. With Move (50, 0) waiting, the Up lands at (50, 0) rather than
        // dragging back to the current position.
        const glm::vec2 at = !in->queue.empty() ? in->queue.back().position : in->position;
        in->Queue(PointerPhase::Up, at);
    }
}

// --- the input phase ---------------------------------------------------------------------

void Input::OnPause(bool paused) {
    // The release of a finger held while the window lost focus never arrives.
    if (paused) Queue(PointerPhase::Up, position, true);
}

void Input::BeginFrame() {
    downThisFrame = upThisFrame = false;
    // Keys are latched before any callback runs, so a key injected during this frame shows up in
    // the next one.
    keysDown = keysQueued;
    keysQueued = 0;
    frameDelta = eventDelta = glm::vec2(0.0f);
    // Drops are counted and reported together here, so a flood of bad events costs one log line a
    // frame.
    if (droppedEvents > 0) {
        Log::Warning(
            fmt::format("Input: dropped {} pointer event(s): unusable coordinates or "
                        "more than {} in one frame",
                        droppedEvents, kMaxQueuedEvents));
        droppedEvents = 0;
    }
    if (queue.empty()) return;
    // Relies on working being empty, as the clear below leaves it; otherwise old events would be
    // swapped back into the queue and replayed. Both vectors keep their storage for reuse.
    working.swap(queue);  // what the callbacks inject waits for the next frame
    for (const Event& e : working) {
        switch (e.phase) {
            case PointerPhase::Down:
                if (held)
                    HandleMove(e.position);
                else
                    HandleDown(e.position);
                break;
            case PointerPhase::Move:
                HandleMove(e.position);
                break;
            case PointerPhase::Up:
                // A cancelling Up uses the position as it is now, not the one stored when it was
                // queued. Moves replayed in between may have changed it, and the old point would
                // cause a false drag back.
                if (held) HandleUp(e.cancel ? position : e.position, !e.cancel);
                break;
        }
    }
    working.clear();
}

void Input::HandleDown(glm::vec2 p) {
    // Putting the finger down somewhere new is a jump, not a movement.
    eventDelta = glm::vec2(0.0f);
    position = p;
    known = true;
    held = true;
    downThisFrame = true;
    pressPosition = p;
    dragging = false;
    bool isUI = false;
    Node* drag = nullptr;
    Node* target = PressTargetAt(p, isUI, &drag);
    // Kept as a handle because the hover and edit-ending calls below can run code that destroys
    // the node; the Down delivery reads it again through the handle.
    pressed = target;
    dragTarget = drag;
    pressedIsUI = isUI;
    // The hover changes before the Down goes out, so a touched collider gets its Enter first even
    // when no Move came before the press.
    SetHover(isUI ? nullptr : target);
    // Pressing anywhere but the focused field ends its edit.
    if (UISystem* ui = UISystem::Current())
        if (InputField* f = ui->FocusedInputField(); f && f->node() != target)
            f->DeactivateInputField();
    Deliver(pressed.Get(), Hook::Down);
}

void Input::HandleMove(glm::vec2 p) {
    // The first position ever seen has nothing to be measured from, so its delta is zero and
    // neither drag nor hover calls follow.
    eventDelta = known ? p - position : glm::vec2(0.0f);
    position = p;
    known = true;
    if (eventDelta == glm::vec2(0.0f)) return;
    frameDelta += eventDelta;
    if (held) {
        // Measured straight from the press point, and stays set until the next press. From (100,
        // 100), a move to (106, 108) is exactly 10 pixels and does not count; (107, 108) does.
        if (glm::length(p - pressPosition) > kDragThresholdPixels) dragging = true;
        Deliver(dragTarget.Get(), Hook::Drag);
    }
    UpdateHover();
}

void Input::HandleUp(glm::vec2 p, bool allowClick) {
    // A release at a new point is first played as a move while still held, so the target gets the
    // last stretch as a drag.
    if (p != position) HandleMove(p);
    held = false;
    upThisFrame = true;
    const Handle<Node> target = pressed;
    const bool wasUI = pressedIsUI;
    // Scrolling a list is no click on the button the finger started on.
    const bool scrolled = wasUI && dragging && dragTarget.Get() != target.Get();
    // Press state is cleared before the Up call, so a handler asking PressedNode gets null. The
    // local copies carry on. For a button in a list, the drag target is the list, so a 15 pixel
    // move suppresses the click; a button that is its own drag target can still be clicked.
    pressed.Reset();
    dragTarget.Reset();
    Deliver(target.Get(), Hook::Up);
    if (!allowClick || scrolled || !target) return;
    bool isUI = false;
    // The target is looked up afresh after the Up handlers have run, so a panel they opened over
    // the point takes the hit and prevents the click.
    if (PressTargetAt(position, isUI, nullptr) == target.Get() && isUI == wasUI)
        Deliver(target.Get(), Hook::Click);
}

// Runs on pointer movement, so an object sliding under a resting pointer gets no Enter until the
// pointer moves or presses.
void Input::UpdateHover() {
    if (!known) return;
    UISystem* ui = UISystem::Current();
    const bool overUI = ui && ui->HitTest(position) != nullptr;
    SetHover(overUI ? nullptr : PickWorld(position));
}

void Input::SetHover(Node* over) {
    Node* old = hovered.Get();
    if (old == over) return;
    hovered = over;
    Deliver(old, Hook::Exit);
    Deliver(over, Hook::Enter);
}

// --- targets -------------------------------------------------------------------------------

Node* Input::PressTargetAt(glm::vec2 p, bool& isUI, Node** dragOut) {
    if (UISystem* ui = UISystem::Current())
        if (Node* hit = ui->HitTest(p)) {
            isUI = true;
            const Canvas* root = UISystem::RootCanvasOf(hit);
            const Node* top = root ? root->node() : nullptr;
            Node* press = nullptr;
            Node* drag = nullptr;
            // Climbs from the hit element and takes the nearest enabled handler for each role
            // separately. A label in a button in a list gives the button as press and the list as
            // drag. The walk ends at the root canvas's node, after checking it.
            for (Node* n = hit; n && !(press && drag); n = n->parent()) {
                for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
                    Behaviour* b = n->GetBehaviour(i);
                    if (!b->isActiveAndEnabled()) continue;
                    if (auto* h = dynamic_cast<UIPointerHandler*>(b)) {
                        if (!press && h->HandlesPress()) press = n;
                        if (!drag && h->HandlesDrag()) drag = n;
                    }
                }
                if (n == top) break;
            }
            // An element without a handler still takes the press itself, so it does not fall
            // through to the world behind the UI.
            if (!press) press = hit;
            if (dragOut) *dragOut = drag ? drag : press;
            return press;
        }
    isUI = false;
    Node* world = PickWorld(p);
    if (dragOut) *dragOut = world;
    return world;
}

Node* Input::PickWorld(glm::vec2 p) const {
    if (!OnScreen(p)) return nullptr;
    const Camera* cam = Camera::main();
    if (!cam) return nullptr;
    const Ray ray = cam->ScreenPointToRay(p);
    if (!Usable({ray.direction.x, ray.direction.y}) || !std::isfinite(ray.direction.z))
        return nullptr;
    // A layer must be both drawn by the camera and open to ray casts. Together with the farClip
    // limit below, this keeps presses off colliders the camera would not show.
    const std::uint32_t mask = cam->cullingMask & Layers::Raycastable;
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, cam->farClip, mask, true)) return nullptr;
    if (hit.node) return hit.node;
    return hit.collider ? hit.collider->node() : nullptr;
}

PointerEventData Input::EventData() const {
    PointerEventData d;
    d.position = position;
    d.delta = eventDelta;
    d.pressPosition = pressPosition;
    d.dragging = dragging;
    return d;
}

void Input::Deliver(Node* node, Hook hook) {
    if (!node) return;
    // Taken once, so every behaviour on the node sees the same values even if a callback changes
    // the pointer state.
    const PointerEventData d = EventData();
    // A callback may unload the scene under us; the handle notices.
    const Handle<Node> guard(node);
    // The guard is checked before node is touched on each pass, since the raw pointer may dangle
    // after a callback. The count is read again because callbacks can add or remove behaviours.
    for (std::size_t i = 0; guard.Get() && i < node->behaviourCount(); ++i) {
        const Handle<Behaviour> b(node->GetBehaviour(i));
        if (!b->isActiveAndEnabled()) continue;
        switch (hook) {
            case Hook::Down:
                b->OnPointerDown(d);
                break;
            case Hook::Up:
                b->OnPointerUp(d);
                break;
            case Hook::Click:
                b->OnPointerClick(d);
                break;
            case Hook::Drag:
                b->OnDrag(d);
                break;
            case Hook::Enter:
                b->OnPointerEnter(d);
                break;
            case Hook::Exit:
                b->OnPointerExit(d);
                break;
        }
    }
}
