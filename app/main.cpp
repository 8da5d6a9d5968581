// The game's executable: a portrait window by default, or --headless with no window at all.
#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::ParseOptions(argc, argv, options)) return *code;
  app::GameApp game;
  if (auto code = game.Start(options)) return *code;
  while (game.Frame()) {
  }
  return game.Finish();
}
