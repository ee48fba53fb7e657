#pragma once
// The game's sounds, rendered by the program's own synthesizer when the
// engine's audio back end makes sound (never for the silent one).
namespace bq {

class Audio;

// Registers every clip the game's sound events play (game/game_sound.h).
void RegisterSounds(Audio& audio);

}  // namespace bq
