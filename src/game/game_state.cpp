/*
 * Both accessors ask the current engine's store by type on every call, caching no reference.
 */
#include "game/game_state.h"

#include "game/played_picture.h"
#include "platform/engine.h"

namespace bq {

GameState& GameState::Current() { return Engine::current().Store<GameState>(); }
PlayedPicture& PlayedPicture::Current() { return Engine::current().Store<PlayedPicture>(); }

}  // namespace bq
