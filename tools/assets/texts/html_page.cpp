// The game's page, in French and English.
#include "tools/assets/texts/html_page.h"

namespace assets {

std::string IndexPage() {
  return R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Pelmora</title>
<style>
  body { margin: 0; font-family: "DejaVu Sans", sans-serif; color: #f3f0e6;
         background: radial-gradient(ellipse at top, #2f6b45, #133322 70%); min-height: 100vh; }
  main { max-width: 46em; margin: 0 auto; padding: 2.5em 1.5em; }
  h1 { font-family: "DejaVu Serif", serif; font-size: 3em; margin: 0 0 0.2em; color: #f1d27a;
       letter-spacing: 0.04em; text-shadow: 0 2px 6px #000a; }
  h2 { color: #f1d27a; border-bottom: 1px solid #f1d27a55; padding-bottom: 0.2em; }
  .suits { font-size: 1.6em; letter-spacing: 0.4em; }
  .red { color: #e0424f; }
  section { background: #0b1f1599; border: 1px solid #c9a54a66; border-radius: 10px;
            padding: 0.4em 1.4em 1em; margin: 1.5em 0; }
  kbd { background: #e9e4d4; color: #222; border-radius: 3px; padding: 0 0.35em; }
</style>
</head>
<body>
<main>
<h1>Pelmora</h1>
<p class="suits">&spades; <span class="red">&hearts;</span> <span class="red">&diams;</span> &clubs;</p>

<section lang="fr">
<h2>La table de cartes</h2>
<p>Pelmora est une table de cartes en trois dimensions&nbsp;: on y joue à la belote et au tarot
contre l'ordinateur. Choisissez <em>Nouvelle partie</em>, puis un jeu dans la liste, et lancez la
partie avec <em>Jouer</em>. Les règles de chaque jeu se lisent depuis la liste ou pendant la partie.</p>
<p>Cliquez sur une carte pour la jouer. Inclinez la vue en glissant avec le bouton droit, rapprochez-la
avec la molette. <kbd>Échap</kbd> ouvre le menu du jeu, <kbd>F1</kbd> les règles et <kbd>F10</kbd>
enregistre une capture d'écran dans le dossier <code>captures</code>.</p>
</section>

<section lang="en">
<h2>The card table</h2>
<p>Pelmora is a three-dimensional card table where you play belote and tarot against the
computer. Choose <em>New game</em>, pick a game from the list and start it with <em>Play</em>.
Each game's rules can be read from the list or during play.</p>
<p>Click a card to play it. Tilt the view by dragging with the right mouse button and zoom with the wheel.
<kbd>Esc</kbd> opens the game menu, <kbd>F1</kbd> the rules, and <kbd>F10</kbd> saves a
screenshot into the <code>captures</code> folder.</p>
</section>
</main>
</body>
</html>
)";
}

}  // namespace assets
