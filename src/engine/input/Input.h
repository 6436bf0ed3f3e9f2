// Input: the one pointer (a finger, or the mouse standing in for it), fed by the window or
// injected by tests and the autoplay bot, and delivered to behaviours in the input phase of
// a frame (Engine::Step, step 2).
//
// Feeding: InjectPointer queues Down / Move / Up at window pixels (origin top-left, y down);
// the queue is worked through in order at the start of the next frame. Consecutive moves
// collapse into the last one. Events that make no sense are dropped: non-finite or absurd
// coordinates, an Up with nothing pressed, a second Down while pressed (taken as a move).
// At most kMaxQueuedEvents wait for one frame; more are dropped, so a storm costs bounded
// time.
//
// Delivery on Down: the UI is tried first (UISystem::HitTest; see UIPointerHandler for
// which node takes the press). Otherwise a ray from Camera::main() through the point finds
// the nearest collider on the layers the camera draws (not "Ignore Raycast") and every live
// behaviour on the collider's node gets the events. While held, the pressed node gets
// OnDrag for every movement (the drag target instead, for a press inside a scroll view).
// On Up the pressed node gets OnPointerUp wherever the pointer is now, then OnPointerClick
// if the pointer is still over it. Colliders under the pointer get OnPointerEnter / Exit
// as the pointer moves across them (nothing is hovered while the pointer is over the UI).
// Losing focus (Engine::SetPaused(true)) lets go of a held press without a click.
//
// Keys: the only key is Escape, which is also what the device's back key sends. InjectKey
// queues a press; GetKeyDown reads true for the whole of the next frame's input and update
// phases, and once per press however many behaviours ask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class Node;

enum class PointerPhase : std::uint8_t { Down, Move, Up };

// Escape stands for the back key of a phone as well.
enum class KeyCode : std::uint8_t { Escape };

// Hears every injection in the order it is made, before it takes effect (a run's recording).
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void Pointer(PointerPhase phase, glm::vec2 windowPixels) = 0;
    virtual void Release() = 0;  // ReleasePointer
    virtual void Key(KeyCode key) = 0;
    virtual void Text(const std::string& text) = 0;
    virtual void Submit() = 0;
};

class Input final : public EngineSystem {
public:
    static constexpr std::size_t kMaxQueuedEvents = 1024;
    // "Mouse X" / "Mouse Y" are in units of 1/20th of the window width.
    static constexpr float kAxisUnitsPerScreenWidth = 20.0f;
    // Movement (window pixels) after which a press inside a scroll view scrolls instead of
    // clicking, and PointerEventData::dragging becomes true.
    static constexpr float kDragThresholdPixels = 10.0f;

    // --- queries for game code (this frame's input phase) ---------------------------------
    // Only button 0 exists; every other button reads as never pressed.
    static bool GetMouseButtonDown(int button);  // a press began this frame
    static bool GetMouseButton(int button);      // held now
    static bool GetMouseButtonUp(int button);    // a press ended this frame
    static glm::vec2 mousePosition();            // window pixels, top-left origin
    // Movement this frame in window pixels (y down).
    static glm::vec2 pointerDelta();
    // "Mouse X": this frame's movement to the right, "Mouse Y": upwards, in units of 1/20th
    // of the window width (a phone drag across the whole screen is 20). Unknown names read
    // 0 and are logged once.
    static float GetAxis(std::string_view axisName);
    // Whether the pointer is over a UI element that catches hits.
    static bool IsPointerOverUI();
    // The node that holds the current press (UI or collider), null when nothing is held.
    static Node* PressedNode();
    // A press of the key began this frame.
    static bool GetKeyDown(KeyCode key);

    // --- feeding ------------------------------------------------------------------------------
    static void InjectPointer(PointerPhase phase, glm::vec2 windowPixels);
    // Typed text and Enter for the focused InputField (ignored when none has the focus).
    static void InjectText(const std::string& text);
    static void SubmitText();
    // A key press (the window's Escape or back key, the bot, tests), seen next frame.
    static void InjectKey(KeyCode key);

    // --- helpers for tests and the bot --------------------------------------------------------
    // Where a node shows on screen: a UI element's rectangle centre, else its world
    // position through Camera::main(). False when it is inactive, behind the camera or off
    // the window.
    static bool ScreenPositionOf(const Node* node, glm::vec2& windowPixels);
    // Queues a Down at the node's screen position; false (nothing queued) when it has none.
    static bool PressOnNode(const Node* node);
    // Queues a Down and an Up there: a tap, delivered in full during the next frame.
    static bool ClickNode(const Node* node);
    // Queues an Up where the pointer is.
    static void ReleasePointer();

    // --- recording and replay -------------------------------------------------------------
    // The tap hears every injection from here on; null: none. Not owned.
    static void SetTap(InputTap* tap) { inputTap = tap; }
    // While muted every injection is dropped, unheard: a replayed bot run's bot still takes
    // its turns, but the presses that count are the recorded ones.
    static void SetMuted(bool muted) { injectionsMuted = muted; }

    // --- engine side ----------------------------------------------------------------------------
    void BeginFrame() override;
    void OnPause(bool paused) override;

private:
    struct Event {
        PointerPhase phase;
        glm::vec2 position;
        bool cancel = false;  // an Up that lets go without a click (focus lost)
    };
    enum class Hook { Down, Up, Click, Drag, Enter, Exit };

    static Input* Instance();
    static inline InputTap* inputTap = nullptr;
    static inline bool injectionsMuted = false;
    void Queue(PointerPhase phase, glm::vec2 position, bool cancel = false);
    void HandleDown(glm::vec2 p);
    void HandleMove(glm::vec2 p);
    void HandleUp(glm::vec2 p, bool allowClick);
    void UpdateHover();
    void SetHover(Node* over);
    // The node a press at p would go to, and whether it is UI; drag target for UI presses.
    Node* PressTargetAt(glm::vec2 p, bool& isUI, Node** dragTarget);
    Node* PickWorld(glm::vec2 p) const;
    void Deliver(Node* node, Hook hook);
    PointerEventData EventData() const;

    std::vector<Event> queue;
    std::vector<Event> working;
    std::vector<std::string> unknownAxes;  // logged once each
    std::size_t droppedEvents = 0;

    bool known = false;  // a position has been seen
    glm::vec2 position{0.0f};
    glm::vec2 frameStart{0.0f};
    glm::vec2 frameDelta{0.0f};
    glm::vec2 eventDelta{0.0f};
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
    std::uint32_t keysQueued = 0;  // one bit per KeyCode
    std::uint32_t keysDown = 0;

    Handle<Node> pressed;
    Handle<Node> dragTarget;
    bool pressedIsUI = false;
    glm::vec2 pressPosition{0.0f};
    bool dragging = false;
    Handle<Node> hovered;
};
