// MenuItemConfig: a menu card of the order screen: one variant of the dish with plus and
// minus buttons and the amount chosen so far. Raises CheckDishAmount when the chosen amount
// reaches the amount the order wants.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/OrderMenu.h"

class Button;
class Image;
class Text;
template <class T>
class Fields;

class MenuItemConfig final : public Behaviour {
public:
    // A parameterless event; subscribers are known by their owner so they can leave again.
    class CheckAmount {
    public:
        void Add(const Object* owner, std::function<void()> fn) {
            subs.emplace_back(owner, std::move(fn));
        }
        void Remove(const Object* owner) {
            std::erase_if(subs, [&](auto& s) { return s.first == owner; });
        }
        bool Empty() const { return subs.empty(); }
        std::size_t Count() const { return subs.size(); }
        void Raise() const {
            auto copy = subs;  // a subscriber may leave while we call
            for (auto& s : copy) s.second();
        }

    private:
        std::vector<std::pair<const Object*, std::function<void()>>> subs;
    };

    VarInfo myInfo{0, 0};
    Handle<Image> menuImg;
    Handle<Text> varName;
    Handle<Text> selectedAmount;
    Handle<Button> plus;
    Handle<Button> minus;
    Handle<Node> lockedView;
    Handle<Node> crossIcon;
    // Inside lockedView: says from which level the variant can be ordered (optional).
    Handle<Text> unlockLevelTxt;
    int neededAmount = 0;
    CheckAmount CheckDishAmount;

    static void Describe(Fields<MenuItemConfig>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetDisplayMenu(bool isUnlocked, const std::string& name, const std::string& dishImg);
    // A locked card names the level that unlocks it ("Unlocks at level 7").
    void SetUnlockLevel(int level);
    void PlusBtnPressed();
    void MinusBtnPressed();
    void DisableBtns();
    void SetAmountTxt();
    bool ReqAmountReach(int reqAmount) const { return reqAmount == myInfo.amount; }

private:
    Routine CrossRoutine();
};
