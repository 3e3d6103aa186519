// The texts of the menus, dialogs and settings, in French and English. The French words are
// the game's own; the English follow them. Widths are kept for their widgets at 15 points:
// about eleven characters on a 100-unit button, thirty-five on a 300-unit label.
#include "tools/assets/texts/text_tables.h"

#include "tools/assets/texts/latin1.h"

namespace assets {

namespace {

struct Text {
  int id;
  const char* fr;
  const char* en;
};

const Text kTexts[] = {
    {0, "Menu principal", "Main menu"},
    {3, "Retour", "Back"},
    {5, "Quitter", "Quit"},
    {6, "Options", "Options"},
    {7, "Aide", "Help"},  // the in-game menu's Rules button
    {8, "Conseil", "Hint"},  // the setting that points at the computer's best card
    {9, "Nouvelle partie", "New game"},
    {10, "Jouer", "Play"},
    {11, "Règles", "Rules"},
    {12, "Choisissez un jeu", "Please choose a game"},
    {13, "Attention", "Warning"},
    {14, "Joueur", "Player"},  // the player's name, sent to the server: never a '|'
    {15, "Partie impossible à créer", "Could not create the game"},
    {16, "Erreur", "Error"},
    {17, "Règles du jeu", "Game rules"},
    {18, "OK", "OK"},
    {20, "Quitter", "Exit"},
    {21, "Oui", "Yes"},
    {22, "Non", "No"},
    {23, "Voulez-vous quitter ?", "Do you really want to quit?"},
    {24, "Menu du jeu", "Game menu"},
    {25, "Continuer", "Continue"},
    {26, "Quitter la partie ?", "Leave this game?"},
    {35, "Salle d'attente", "Waiting room"},
    {36, "Adresse :", "Address:"},
    {37, "Nouvelle partie", "New game"},
    {39, "À propos", "About"},
    {40, "Crédits", "Credits"},
    {41, "Résolution", "Resolution"},
    {42, "Sons", "Sound"},
    {43, "Musique", "Music"},
    {44, "Vitesse", "Speed"},
    {45, "Très lente", "Very slow"},
    {46, "Lente", "Slow"},
    {47, "Normale", "Normal"},
    {48, "Rapide", "Fast"},
    {49, "Très rapide", "Very fast"},
    {50, "Non", "Off"},
    {51, "Oui", "On"},
    {52, "Non", "Off"},
    {53, "Oui", "On"},
    {54, "Non", "Off"},
    {55, "Oui", "On"},
    {56, "Dernier pli", "Last trick"},
    {57, "Fin du pli", "Trick end"},  // the caption of the kept trick's setting, and its values:
    {58, "Pause", "Pause"},
    {59, "Au clic", "On click"},
    // The box of a server that ended or stopped answering during a game: its title, two lines.
    {60, "Serveur perdu", "Server lost"},
    {61, "Le serveur ne répond plus :", "The server stopped answering:"},
    {62, "la partie est interrompue.", "the game has been stopped."},
    // The console's line of an F10 whose capture cannot be written, before the folder's name.
    {63, "Capture d'écran impossible à écrire dans", "The screenshot could not be written in"},
    {64, "Manche", "Deal"},  // before each deal's number in the score table
    {65, "Jouables", "Playable"},  // when the playable cards are marked, and its values:
    {66, "Au survol", "On hover"},
    {67, "Toujours", "Always"},
    // In the window's bottom-right corner while a finished trick waits for the player's click.
    {68, "Cliquez pour continuer", "Click to continue"},
    // The program's notices about itself, on standard error and in the console: %1 and %2 stand
    // for the file, the port or the exit code named.
    {70, "Police %1 illisible ; textes écrits avec %2", "Font %1 cannot be opened; written with %2"},
    {71, "Police %1 illisible ; aucune police pour écrire", "Font %1 cannot be opened; no font to write with"},
    {72, "Image %1 illisible ; fenêtres dessinées sans elle", "Picture %1 cannot be read; the dialogs are drawn without it"},
    {73, "Modèle de la table %1 illisible ; cartes montrées sans leur table",
     "The table model %1 cannot be read; the cards are shown without their table"},
    {74, "Pas de table des textes pour la langue « %1 » ; textes français à la place",
     "No text table for the language \"%1\"; the French texts instead"},
    // The box of a game server that could not start: its title; the first two of its three
    // lines for a port taken by another program, or for another failure; its last line.
    {75, "Serveur de jeu", "Game server"},
    {76, "Le port %1 est pris", "Port %1 is taken"},
    {77, "par un autre programme :", "by another program:"},
    {78, "Le serveur de jeu s'est arrêté", "The game server stopped"},
    {79, "au démarrage (code %1) :", "at its start (exit code %1):"},
    {80, "aucune partie n'est possible.", "no game can be played."},
    // Why the program cannot start, on standard error: the sentence round the reason, then the
    // reasons (the fonts tried; the window's size, full screen or not, and the system's words).
    {81, "Pelmora ne peut pas démarrer : %1", "Pelmora cannot start: %1"},
    {82, "aucune police ne s'ouvre, ni %1 ni %2", "no font can be opened: neither %1 nor %2"},
    {83, "impossible de créer la fenêtre de %1 ou son contexte OpenGL : %2",
     "the window of %1 or its OpenGL device cannot be made: %2"},
    {84, "%1 (plein écran)", "%1 (full screen)"},
    // The console's status line while the server is slow to answer the script list or the creation.
    {85, "En attente de la réponse du serveur... (Échap : annuler)", "Waiting for the server's answer... (Escape: cancel)"},
    // The box of a New game that brought no list of games, two lines for each cause: no list in
    // the exchange's time, an empty list, a start still waiting for a server of an earlier run
    // to go, no connection; then the box's button that asks again.
    {86, "Le serveur de jeu n'a pas envoyé", "The game server did not send"},
    {87, "la liste des jeux à temps.", "its list of games in time."},
    {88, "Le serveur de jeu n'a aucun jeu", "The game server has no game"},
    {89, "à proposer.", "to offer."},
    {90, "Le serveur de jeu démarre encore :", "The game server is still starting:"},
    {91, "un serveur précédent tarde à partir.", "an earlier one is slow to quit."},
    {92, "Impossible de se connecter", "Cannot connect"},
    {93, "au serveur de jeu.", "to the game server."},
    {94, "Réessayer", "Try again"},
    // The credits under About, a line each, about thirty characters on their 300-unit label.
    {95, "Belote et tarot en 3D", "Belote and tarot in 3D"},
    {96, "contre l'ordinateur", "against the computer"},
    {97, "Règles, images, sons", "Rules, pictures, sounds"},
    {98, "et musique : l'équipe Pelmora", "and music: the Pelmora team"},
    {99, "Police DejaVu Sans", "Font: DejaVu Sans"},
};

}  // namespace

std::vector<std::string> TextTable(const std::string& language) {
  std::vector<std::string> table(kTextCount);
  const bool fr = language == "fr";
  for (const Text& t : kTexts) table[t.id] = fr ? t.fr : t.en;
  return table;
}

bool EncodeTextTable(const std::vector<std::string>& texts, std::string* file) {
  file->clear();
  for (const std::string& text : texts) {
    std::string line;
    if (!Utf8ToLatin1(text, &line) || line.size() > kMaxTextLength) return false;
    for (unsigned char c : line) {
      if (c < 32 || c == 127) return false;
    }
    *file += line;
    *file += '\n';
  }
  return true;
}

}  // namespace assets
