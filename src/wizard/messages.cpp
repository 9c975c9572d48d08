// The wizard's texts, one per language in the order ENG, ESP, FRA, ITA, NOR,
// POR, SVE, GER, DUT. Written in UTF-8 here, stored as code page 1252 bytes.
#include "wizard/messages.h"

#include "wizard/cp1252.h"

// Holds the wizard's fixed wording as parallel tables that share one index, the language number: 0
// is ENG, 4 is NOR, 8 is DUT. Drawing code picks an entry with that number, as redraw_screen does
// with MSG_TITLE[language], so a row out of order shows one language's text to players of another.
// A new language needs an entry at the same place in each table here, this one included. Entries
// with letters outside ASCII carry the _cp1252 suffix; plain ASCII ones go without, since their
// bytes are the same in both encodings.
const uint8_t language_enabled[LANGUAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// Same index as the message tables: entry 7 is GER, and entry 7 of MSG_README_FILE is
// readme_ger.txt. With fewer entries than LANGUAGE_COUNT this still compiles and leaves null
// pointers at the end; with more it does not compile.
const char* const LANGUAGE_CODES[LANGUAGE_COUNT] = {"ENG", "ESP", "FRA", "ITA", "NOR",
                                                    "POR", "SVE", "GER", "DUT"};

// The tables keep their rows of languages as they were laid out.
// clang-format off
MessageTable MSG_README_FILE = {
    "readme_eng.txt", "readme_esp.txt", "readme_fra.txt", "readme_ita.txt", "readme_nor.txt",
    "readme_por.txt", "readme_sve.txt", "readme_ger.txt", "readme_dut.txt",
};

// Each entry names its language in that language, so its speakers can recognise it whatever
// language is in force.
MessageTable MSG_LANGUAGE_NAME = {
    "Install in English",
    "Instalar en Español"_cp1252,
    "Installation en Français"_cp1252,
    "Installa in Italiano",
    "Installer på norsk"_cp1252,
    "Instalação em Português"_cp1252,
    "Installera på svenska"_cp1252,
    "Installation in Deutsch",
    "Installeer in Nederlands",
};

// Five entries on the first row and four on the second, so index 5, POR, opens the second row. The
// suffix belongs to a single entry: "< Atrás" needs it, "< Retour" beside it does not.
MessageTable MSG_BACK = {
    "< Back",    "< Volver",         "< Retour",          "< Indietro", "< Tilbake",
    "< Atrás"_cp1252, "< Bakåt"_cp1252, "< Zurück"_cp1252, "< Terug",
};

// MSG_CLICK_NEXT_CONTINUE and MSG_CLICK_NEXT_UPDATE name this button by its word without the
// arrow, as in 'Weiter' for "Weiter >". Whoever rewords a label here has to reword the same
// language in both of them.
MessageTable MSG_NEXT = {
    "Next >", "Siguiente >", "Suite >", "Avanti >", "Neste >",
    "Seguinte >", "Nästa >"_cp1252, "Weiter >", "Volgende >",
};

// A label does not identify its button or its language: ESP and POR share "Terminar", and the NOR
// and SVE entries equal those of MSG_EXIT. Code has to tell buttons apart by their action, such as
// ACT_EXIT.
MessageTable MSG_FINISH = {
    "Finish", "Terminar", "Finir", "Fine", "Avslutt", "Terminar", "Avsluta", "Fertig", "Einde",
};

// redraw_screen reads this only when the page changes, as it builds the exit button anew; a redraw
// of the same page keeps the button with the text it got then. The button's size is the same for
// every language, so a longer word has to fit it too.
MessageTable MSG_EXIT = {
    "Exit", "Salir", "Quitter", "Esci", "Avslutt", "Sair", "Avsluta", "Beenden", "Stop",
};

// The suffix makes an accented letter one byte: "Sí" is three bytes in UTF-8 and two in code page
// 1252. break_lines measures and cuts byte by byte, so a two-byte letter could be split between
// two lines.
MessageTable MSG_YES = {
    "Yes", "Sí"_cp1252, "Oui", "Sì"_cp1252, "Ja", "Sim", "Ja", "Ja", "Ja",
};

// The commas matter: neighbouring literals without one between them join into a single string.
// Dropping the first comma would give ENG "NoNo" and move each later language one place forward.
MessageTable MSG_NO = {
    "No", "No", "Non", "No", "Nei", "Não"_cp1252, "Nej", "Nein", "Nee",
};

MessageTable MSG_SOURCE_MISSING = {
    "Unable to find a source file",
    "No se encuentra un fichero de origen",
    "Impossible de trouver un fichier source",
    "Impossibile trovare il file di aggiornamento",
    "Klarer ikke å finne kilde filen"_cp1252,
    "Incapaz de encontrar um ficheiro de instalação"_cp1252,
    "Kan ej hitta källfil"_cp1252,
    "Eine Quelldatei kann nicht gefunden werden",
    "Kan bronbestand niet vinden",
};

MessageTable MSG_CLICK_NEXT_CONTINUE = {
    "Click 'Next' to continue",
    "Pulsa 'Siguiente' para continuar",
    "Cliquez sur 'Suite' pour continuer",
    "Premi 'Avanti' per continuare",
    "Klikk 'Neste' for å fortsette"_cp1252,
    "Escolha 'Seguinte' para continuar",
    "Klicka på 'Nästa' för att fortsätta"_cp1252,
    "Auf 'Weiter' klicken, um das Spiel fortzusetzen",
    "Klik op 'volgende' om door te gaan",
};

// Drawn on every redraw, not just on a new page, because the background is painted over the old
// title first. It goes out in one draw_text call without wrapping, and the version text sits one
// title font height below, so it has to stay a single line.
MessageTable MSG_TITLE = {
    "Stadiora 01/02 Update",
    "Actualización Stadiora 01/02"_cp1252,
    "Mise à jour de Stadiora 01/02"_cp1252,
    "Aggiornamento di Stadiora 01/02",
    "Oppdatering av Stadiora 01/02",
    "Stadiora 01/02 - Actualização"_cp1252,
    "Stadiora 01/02 Uppdatering",
    "Stadiora 01/02 Update",
    "Stadiora 01/02 Update",
};

// Says only that the game was not found. The file, the reason and the next step come from
// explain_failure, whose paragraphs are English in every language.
MessageTable MSG_NOT_INSTALLED = {
    "Unable to find ST01/02 installation",
    "No se encuentra la instalación del ST01/02"_cp1252,
    "Installation de ST01/02 introuvable",
    "Impossibile trovare l'installazione di ST01/02",
    "Klarer ikke å finne ST01/02"_cp1252,
    "Incapaz de encontrar instalação do ST01/02"_cp1252,
    "Kan ej hitta ST01/02 installation",
    "Es konnte keine ST01/02 Installation auf diesem Rechner gefunden werden",
    "Kan het geinstalleerde bestand ST01/02 niet vinden",
};

MessageTable MSG_REINSTALL = {
    "Re-install ST01/02 from CD and try again",
    "Reinstala el ST01/02 desde el CD e inténtalo de nuevo"_cp1252,
    "Réinstallez le CD de ST01/02 et réessayez"_cp1252,
    "Installa nuovamente ST01/02 e prova di nuovo",
    "Innstaller ST01/02 på nytt fra CD og prøv igjen"_cp1252,
    "Re-instalar o ST01/02 a partir do CD e tentar novamente",
    "Ominstallera ST01/02 från CD:n och försök igen"_cp1252,
    "Installieren Sie ST01/02 von CD, und versuchen Sie es dann noch einmal",
    "Installeer ST01/02 opnieuw en probeer nogmaals",
};

// Ends at the colon with no placeholder for a number, so the version has to be drawn as a text of
// its own.
MessageTable MSG_CURRENT_VERSION = {
    "Current installed version:",
    "Versión actual instalada:"_cp1252,
    "Version actuellement installée:"_cp1252,
    "Versione attualmente installata:",
    "Nåværende versjon:"_cp1252,
    "Versão instalada currentemente:"_cp1252,
    "Nuvarande installerad version:",
    "Momentane Version:",
    "Huidige geinstalleerde versie:",
};

MessageTable MSG_NEW_VERSION = {
    "New version to install:",
    "Nueva versión a instalar:"_cp1252,
    "Nouvelle version à installer:"_cp1252,
    "Nuova versione da installare:",
    "Innstallerer versjon:",
    "Nova versão a instalar:"_cp1252,
    "Ny version att installera:",
    "Zu installierende neue Version:",
    "Nieuwe versie om te installeren:",
};

MessageTable MSG_CLICK_NEXT_UPDATE = {
    "Click 'Next' to update",
    "Pulsa en 'Siguiente' para actualizar",
    "Cliquez sur 'Suite' pour mettre à jour"_cp1252,
    "Premi 'Avanti' per iniziare l'aggiornamento",
    "Klikk 'Neste' for å oppdatere"_cp1252,
    "Clique 'Seguinte' para actualizar",
    "Klicka på nästa för att uppdatera"_cp1252,
    "Auf 'Weiter' klicken, um das Update zu installieren",
    "Klik op 'volgende' om updaten te starten",
};

// The pieces of one entry join before the suffix applies, so a single _cp1252 after the last piece
// converts the whole text, including "actualización" in the first. Nothing is inserted at the
// joins: the space that ends a piece keeps "the " and "full" apart.
MessageTable MSG_INCOMPATIBLE = {
    "This update is not compatible with your existing ST01/02 installation. Please download the "
    "full update instead.",
    "Esta actualización no es compatible con tu instalación actual del ST01/02. Intenta bajarte de "
    "Internet la actualización completa."_cp1252,
    "Cette mise à jour n'est pas compatible avec la version de ST01/02 installée sur votre "
    "ordinateur. Veuillez télécharger la mise à jour complète."_cp1252,
    "Questo aggiornamento non è compatibile con la versione di ST01/02 installata. Scarica la "
    "versione completa dell'aggiornamento."_cp1252,
    "Denne oppdateringer er ikke kompatibel med din nåværende versjon av ST01/02. Vennligst last "
    "ned den fulle oppdateringsversjonen i stedet."_cp1252,
    "Esta actualização não é compatível com a sua presente instalação do ST01/02. Por favor faça "
    "o 'download' da actualização total."_cp1252,
    "Denna uppdatering är ej kompatibel med din tidigare ST01/02 installation. Var vänlig ladda "
    "ner denna fulla updateringsversionen istället."_cp1252,
    "Dieses Update ist nicht kompatibel zu Ihrer ST01/02 Installation. Bitte laden Sie sich "
    "stattdessen das volle Update herunter.",
    "Deze update is niet geschikt voor de huidige geinstalleerde ST01/02 versie. Download de "
    "volledige update opnieuw.",
};

// Three entries to a row, so GER, index 7, is the middle one of the last row. The dots are part of
// the wording, unlike the "..." that fit_paragraphs puts on a shortened paragraph.
MessageTable MSG_UPDATING = {
    "Updating...",      "Actualizando...", "Mise à jour..."_cp1252,
    "Aggiornamento in corso...", "Oppdaterer...", "Actualizando...",
    "Uppdaterar...",    "Installiere Update...", "Updating...",
};

MessageTable MSG_COMPLETED = {
    "Update completed",
    "Actualización completada"_cp1252,
    "Mise à jour réussie"_cp1252,
    "Aggiornamento completato",
    "Oppdateringen er ferdig",
    "Actualização terminada"_cp1252,
    "Uppdatering klar",
    "Update abgeschlossen",
    "Update afgerond",
};

// Blames the installed game, while MSG_UPDATE_CORRUPT blames the update's own file. Swapping the
// two would send the player to replace the wrong one.
MessageTable MSG_INSTALL_CORRUPT = {
    "ST01/02 installation is corrupt",
    "La instalación del ST01/02 está dañada"_cp1252,
    "L'installation de ST01/02 est corrompue",
    "L'installazione di ST01/02 non è corretta"_cp1252,
    "Feil ved ST01/02 innstalleringen",
    "Instalação do ST01/02 está corrompida"_cp1252,
    "ST01/02 installationen är skadad"_cp1252,
    "ST01/02 installation ist korrupt",
    "ST01/02 is niet correct afgerond",
};

MessageTable MSG_UPDATE_CORRUPT = {
    "The update file is corrupt",
    "El archivo de actualización está dañado"_cp1252,
    "Le fichier de mise à jour est corrompu"_cp1252,
    "Il file di aggiornamento è alterato"_cp1252,
    "Feil ved oppdateringsfilen",
    "O ficheiro de actualização está corrompido"_cp1252,
    "Uppdateringsfilen är skadad"_cp1252,
    "Die Update-Datei ist korrupt",
    "De update file is onjuist",
};

// The ESP text is written in plain ASCII and so has no suffix; an accented letter added to it
// would need one.
MessageTable MSG_QUICKSTART_OLD = {
    "The quick start files from your original installation are out of date. They will still "
    "work, but will not contain the most recent data.",
    "Los ficheros de partidas rapidas de tu instalacion original han caducado. Funcionan, pero no "
    "contienen los datos mas recientes.",
    "Les parties express stockées sur votre installation d'origine sont périmées. Elles "
    "fonctionneront encore, mais ne contiendront pas les données les plus récentes."_cp1252,
    "I file di Avvio Rapido dell'installazione precedente non sono recenti. I file funzionano "
    "ancora, ma non contengono il database aggiornato.",
    "Hurtigstartfilene fra din opprinnelige innstallering er for gamle. De vil fremdeles "
    "fungere, men vil ikke inneholde de nyeste dataene.",
    "Os ficheiros de inícios rápidos estão desactualizados. Eles ainda serão funcionais, mas não "
    "incluem os dados mais recentes."_cp1252,
    "Dina snabbstartfiler från originalinstallationen är gamla. De kommer fortfarande att "
    "fungera, men innehåller ej den senaste uppdateringarna."_cp1252,
    "Die Schnellstartdateien Ihrer Erstinstallation sind nicht mehr auf dem neuesten Stand. Beim "
    "Starten eines neuen Spiels im Schnellstart stehen Ihnen somit nicht die aktuellsten Daten "
    "zur Verfügung."_cp1252,
    "De snelstart bestanden van uw originele installatie zijn verouderd. Ze zullen nog goed "
    "werken maar zullen niet de meest recente data bevatten..",
};

// The ESP entry needs the suffix for its opening question mark alone, as its words are all ASCII.
MessageTable MSG_QUICKSTART_DELETE = {
    "Delete the quick start files (recommended) ?",
    "¿Borrar los ficheros de partidas rapidas (recomendado)?"_cp1252,
    "Supprimer les parties express (recommandé) ?"_cp1252,
    "Vuoi cancellare i file di Avvio Rapido (raccomandato) ?",
    "Slett hurtigstartfilene (anbefales) ?",
    "Apagar os ficheiros de inícios rápidos (recomendável) ?"_cp1252,
    "Radera snabbstartsfiler (rekomenderas) ?",
    "Schnellstartdateien löschen (empfohlen)?"_cp1252,
    "De snelstart bestanden verwijderen (aanbevolen) ?",
};

MessageTable MSG_FOLDER_PROMPT = {"", "", "", "", "", "", "", "", ""};

MessageTable MSG_WRITE_ERROR = {"", "", "", "", "", "", "", "", ""};
// clang-format on
