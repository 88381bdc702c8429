// Every listener of play hears every event: the tray, which shows it, and the record, which keeps it.
#pragma once
#include <vector>

#include "automation/win/Play.h"

namespace vesk {

class PlayListeners final : public automation::PlayObserver {
public:
    // Before play is told to use this; listeners live as long as the process.
    void Add(automation::PlayObserver& listener) { listeners_.push_back(&listener); }

    void Pinned(HWND view) override {
        for (auto* l : listeners_) l->Pinned(view);
    }
    void Started(HWND view) override {
        for (auto* l : listeners_) l->Started(view);
    }
    void Stopped() override {
        for (auto* l : listeners_) l->Stopped();
    }
    void Checked(HWND view) override {
        for (auto* l : listeners_) l->Checked(view);
    }
    void RoundClicked() override {
        for (auto* l : listeners_) l->RoundClicked();
    }
    void ClickSkipped(automation::Spot spot, automation::PressVerdict why, const Text& inTheWay) override {
        for (auto* l : listeners_) l->ClickSkipped(spot, why, inTheWay);
    }
    void PlayerBusy(bool busy) override {
        for (auto* l : listeners_) l->PlayerBusy(busy);
    }
    void TableChanged(const Text& title, automation::TableEvent event) override {
        for (auto* l : listeners_) l->TableChanged(title, event);
    }
    void NeedPin() override {
        for (auto* l : listeners_) l->NeedPin();
    }

private:
    std::vector<automation::PlayObserver*> listeners_;
};

}  // namespace vesk
