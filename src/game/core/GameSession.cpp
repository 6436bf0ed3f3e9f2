/*
 * Loads the tables first and installs the session only when both loads succeed. The constructor
 * puts the session, its store and its random source in place and remembers what they replaced; the
 * destructor uses that record to put them back.
 */
#include "game/core/GameSession.h"

#include "engine/prefs/Prefs.h"
#include "game/core/ContentLoader.h"
#include "platform/Random.h"

std::unique_ptr<GameSession> GameSession::Open(std::unique_ptr<Prefs> prefs,
                                               std::unique_ptr<Random> random, std::string* error) {
    LoadResult loaded = ContentLoader::Load();
    if (!loaded.Ok()) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    std::optional<SoundsData> sounds = SoundsData::Load(error);
    if (!sounds) return nullptr;
    // The store and random source are handed on only here, so a failed load above leaves the
    // shared ones untouched.
    return std::make_unique<GameSession>(std::move(*loaded.content), std::move(*sounds),
                                         std::move(prefs), std::move(random));
}

GameSession::GameSession(GameContent c, SoundsData s, std::unique_ptr<Prefs> prefs,
                         std::unique_ptr<Random> random)
    : content(std::move(c)), sounds(std::move(s)), previous(current) {
    // A null store or source keeps the one already shared.
    installedPrefs = prefs != nullptr;
    // Taken before the moves below, which leave the pointers null; the destructor relies on these
    // flags.
    installedRandom = random != nullptr;
    if (installedPrefs) previousPrefs = Prefs::SetShared(std::move(prefs));
    if (installedRandom) previousRandom = Random::SetShared(std::move(random));
    current = this;
}

GameSession::~GameSession() {
    if (current == this) current = previous;
    if (installedRandom) Random::SetShared(std::move(previousRandom));
    if (installedPrefs) Prefs::SetShared(std::move(previousPrefs));
}
