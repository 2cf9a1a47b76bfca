// Where the game and the interpreter meet. The game and the actors never
// call the bridge directly: the players (and the headless harness) call
// InstallScriptBridge once at start-up, which fills the hook tables the
// controller, the actors and the action records ask when they need scripts.
// Without it a game plays with every script action reporting "not run".
#ifndef TVK_SCRIPT_SCRIPTBRIDGE_H
#define TVK_SCRIPT_SCRIPTBRIDGE_H

// Installs every bridge entry. Safe to call more than once.
void InstallScriptBridge();

#endif
