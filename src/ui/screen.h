#pragma once

namespace bq {

// Which screen a panel is; declared inside UIManager as UIManager::Screen.
enum class UIScreen { MENU_PANEL = 0, GAME_PLAY_PANEL = 1, LEVEL_COMPLETE_PANEL = 2, LEVEL_FAILED_PANEL = 3 };

}  // namespace bq
