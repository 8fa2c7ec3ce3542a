#!/usr/bin/env python3
"""Writes the game's locale files data/locales/<code>.xml from the tables below.

Each file: a root "LocalizationData" carrying the language's own name, one
"Entry" a line with the key in "id" and the text as content. Re-run after
changing a table; the output is deterministic.
"""
import os
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# key: (English, Finnish)
TEXTS = {
    "LOL_OK": ("OK", "OK"),
    "LOL_CANCEL": ("Cancel", "Peruuta"),
    "LOL_CLOSE": ("Close", "Sulje"),
    "LOL_CONTINUE": ("Continue", "Jatka"),
    "LOL_SKIP": ("Skip", "Ohita"),
    "LOL_ERROR": ("Error", "Virhe"),
    "LOL_QUIT": ("Quit", "Lopeta"),
    "LOL_QUIT_TO_MENU": ("Quit to menu", "Palaa valikkoon"),
    "LOL_NEW_GAME": ("New game", "Uusi peli"),
    "LOL_OPTIONS": ("Options", "Asetukset"),
    "LOL_CREDITS": ("Credits", "Tekijät"),
    "LOL_LEVEL_EDITOR": ("Level editor", "Kenttäeditori"),
    "LOL_LOAD_LEVEL": ("Load level", "Lataa kenttä"),
    "LOL_SAVE_LEVEL": ("Save level", "Tallenna kenttä"),
    "LOL_CLEAR_LEVEL": ("Clear level", "Tyhjennä kenttä"),
    "LOL_UPLOAD_LEVEL": ("Upload level", "Lähetä kenttä"),
    "LOL_CLEAR_MAPS": ("Clear maps", "Tyhjennä kartat"),
    "LOL_WELCOME_MESSAGE": ("Welcome! Make an account to share levels.", "Tervetuloa! Luo tunnus ja jaa kenttiä."),
    "LOL_NEW_GAME_MESSAGE": ("A new game begins", "Uusi peli alkaa"),
    "LOL_LOG_IN": ("Log in", "Kirjaudu"),
    "LOL_LEVELS_ONLINE": ("Levels online", "Kentät verkossa"),
    "LOL_NO_BROWSER": ("No browser opened. The levels are at:", "Selain ei auennut. Kentät ovat täällä:"),
    "LOL_RESTART_LEVEL": ("Restart level", "Aloita kenttä alusta"),
    "LOL_END_LEVEL": ("End level", "Lopeta kenttä"),
    "LOL_END_PLAYBACK": ("End playback", "Lopeta toisto"),
    "LOL_LEVEL_NAME": ("Level name", "Kentän nimi"),
    "LOL_DESCRIPTION": ("Description", "Kuvaus"),
    "LOL_MUSIC_VOLUME": ("Music volume", "Musiikin taso"),
    "LOL_SOUND_EFFECTS": ("Sound effects", "Äänitehosteet"),
    "LOL_FULLSCREEN": ("Fullscreen", "Koko näyttö"),
    "LOL_RESOLUTION": ("Resolution", "Resoluutio"),
    "LOL_LANGUAGE": ("Language", "Kieli"),
    "LOL_LANGUAGE_CHANGE_MESSAGE": ("The new language is used from the next start of the game.",
                                    "Uusi kieli otetaan käyttöön, kun peli käynnistetään seuraavan kerran."),
    "LOL_PLAY_OFFLINE": ("Play offline", "Ilman nettiä"),
    "LOL_NEEDS_MORE_STARS": ("You need more stars to go there.", "Tarvitset lisää tähtiä"),
    "LOL_AWESOME_SOLUTION": ("Awesome solution", "Mahtava ratkaisu"),
    "LOL_ELEGANT_SOLUTION": ("Elegant solution", "Tyylikäs ratkaisu"),
    "LOL_OLD_SCHOOL_SOLUTION": ("Old school solution", "Vanhan koulun ratkaisu"),
    "LOL_UNKNOWN_FILE_FORMAT!SORRY": ("Unknown file format! Sorry.", "Tuntematon tiedostomuoto! Pahoittelut."),
    # The sea map's locked islands and the island view's closed boxes.
    "LOL_SORRY,_YOU_HAVE": ("Sorry - you have to have", "Valitettavasti tarvitset"),
    "LOL_SORRY,_YOU_HAVE_P2": ("stars to visit this island.", "tähteä päästäksesi tälle saarelle."),
    "LOL_YOU_NEED": ("You need", "Tarvitset"),
    "LOL_STARS_TO_ENTER": ("stars to enter.", "tähteä päästäksesi sisään."),
    "LOL_YOU_CANNOT_ACCESS": ("You cannot get there yet.", "Sinne et pääse vielä."),

    # Tutorial pages (tools/make_overlay_art.py).
    "LOL_TUTORIAL_DRAW_A_BOX": ("Hold the left mouse button and draw a box.",
                                "Pidä hiiren vasenta nappia pohjassa ja piirrä laatikko."),
    "LOL_TUTORIAL_USE_RIGHT_CLICK": ("Right click on a drawing to erase it.",
                                     "Pyyhi piirros napsauttamalla sitä hiiren oikealla."),
    "LOL_TUTORIAL_USE_ESC_TO": ("Press Esc to open the menu.", "Avaa valikko painamalla Esc."),
    "LOL_TUTORIAL_USE_SPACEBAR_TO": ("Press the spacebar to start the level again.",
                                     "Aloita kenttä alusta välilyönnillä."),
    "LOL_TUTORIAL_USE_PIN": ("Draw a small dot on a drawing to pin it.",
                             "Kiinnitä piirros piirtämällä siihen pieni piste."),
    "LOL_TUTORIAL_DRAW_ROPE": ("Draw a line between two pins to make a rope.",
                               "Piirrä viiva kahden nastan välille, niin saat köyden."),

    # The pop-up boxes: options, upload, play time.
    "LOL_LOCALE": ("English", "Suomi"),
    "LOL_TIME:": ("Time:", "Aika:"),
    # The level map's solutions box: its tabs and the columns of its list.
    "LOL_LEVEL_TAB": ("Level", "Kenttä"),
    "LOL_SOLUTIONS_TAB": ("Solutions", "Ratkaisut"),
    "LOL_COLUMN_TIME": ("Time", "Aika"),
    "LOL_COLUMN_OBJECTS": ("Objects", "Esineet"),
    "LOL_COLUMN_PINS": ("Pins", "Nastat"),
    "LOL_COLUMN_ROPES": ("Ropes", "Narut"),
    "LOL_COLUMN_NUDGES": ("Nudges", "Tuupit"),
    "LOL_SWITCHES_BETWEEN_WINDOWED": ("Full screen or not", "Koko näyttö vai ei"),
    "LOL_AUTOMATIC_UPDATES": ("Automatic updates", "Automaattipäivitys"),
    "LOL_DOWNLOAD_UPDATES_AUTOMATICALLY": ("Gets updates itself", "Päivittää itsestään"),
    "LOL_TABLETPC_CONTROLS": ("Tablet controls", "Tablettiohjaus"),
    "LOL_REMOVE_OBJECTS_WITH": ("Tap twice to remove", "Napauta kahdesti"),
    "LOL_TIME_TO_SHARE": ("Time to share your level with the world!", "Jaa kenttäsi koko maailman kanssa!"),
    "LOL_TAGS": ("Tags", "Tunnisteet"),
    "LOL_SEPARATE_TAGS_WITH": ("Separate tags with spaces", "Erota tunnisteet välilyönnein"),
    "LOL_UPLOAD": ("Upload", "Lähetä"),

    # The web flows: log in, accounts, uploads and downloads.
    "LOL_PLEASE_ENTER_A": ("Please enter an e-mail address.", "Anna sähköpostiosoite."),
    "LOL_PLEASE_ENTER_YOUR": ("Please enter your password.", "Anna salasanasi."),
    "LOL_PLEASE_ENTER_AT": ("Please enter a password.", "Anna salasana."),
    "LOL_PLEASE_ENTER_YOUR_2": ("Please enter a user name.", "Anna käyttäjänimi."),
    "LOL_SORRY,_BUT_YOUR": ("Sorry, but your passwords do not match.", "Valitettavasti salasanat eivät täsmää."),
    "LOL_SORRY_BUT_YOU": ("Sorry, but you have to agree to the terms of use.", "Valitettavasti sinun on hyväksyttävä käyttöehdot."),
    "LOL_SORRY,_EMAIL_ADDRESS": ("Sorry, e-mail address or password is wrong.", "Valitettavasti sähköpostiosoite tai salasana on väärin."),
    "LOL_SORRY,_COULDN'T_REGISTER": ("Sorry, couldn't create the account.", "Valitettavasti tunnusta ei voitu luoda."),
    "LOL_CONNECTING_TO...": ("Connecting to the server...", "Yhdistetään palvelimeen..."),
    "LOL_CREATING_AN_ACCOUNT...": ("Creating an account...", "Luodaan tunnusta..."),
    "LOL_UPLOADING_LEVEL...": ("Uploading level...", "Lähetetään kenttää..."),
    "LOL_DOWNLOADING_LEVEL...": ("Downloading level...", "Ladataan kenttää..."),
    "LOL_YOUR_ACCOUNT_HAS": ("Your account has been created. Welcome!", "Tunnuksesi on luotu. Tervetuloa!"),
    "LOL_NEW_ACCOUNT!": ("New account!", "Uusi tunnus!"),
    "LOL_UPLOAD_SUCCESSFUL!": ("Upload successful!", "Lähetys onnistui!"),
    "LOL_YOUR_LEVEL_HAS": ("Your level has been shared.", "Kenttäsi on jaettu."),
    "LOL_LEVEL_SHARED!": ("Level shared!", "Kenttä jaettu!"),
    # Followed by the shared level's id, which a friend types into the game.
    "LOL_ITS_ID_IS": ("Its id to type into the game:", "Sen tunnus peliin:"),
    "LOL_SORRY,_UPLOAD_FAILED": ("Sorry, the upload failed.", "Valitettavasti lähetys epäonnistui."),
    "LOL_SORRY,_DOWNLOAD_FAILED": ("Sorry, the download failed.", "Valitettavasti lataus epäonnistui."),
    "LOL_PASSWORD_2": ("Password", "Salasana"),
    # The level solutions pop-up.
    "LOL_PLAY_LEVEL": ("Play", "Pelaa"),
    "LOL_VIEW_SOLUTION": ("View", "Katso"),
    "LOL_MARK_SOLUTION_AS": ("Mark this solution as awesome", "Merkitse ratkaisu mahtavaksi"),
    "LOL_REMOVE_THE_MARK": ("Remove the awesome mark", "Poista mahtava-merkintä"),
    "LOL_YOU_CAN_ONLY": ("Solve it with one drawn object or rope, without nudging the ball.",
                         "Ratkaise yhdellä piirretyllä esineellä tai köydellä tönäisemättä palloa."),
    "LOL_CLICKING_THE_BALL": ("Solve it without pins or nudges, drawing under the ball once at most.",
                              "Ratkaise ilman nastoja ja tönäisyjä, piirtäen pallon alle enintään kerran."),
    "LOL_DONE_AN_OVERLY": ("A clever solution? Mark it as awesome in your list of solutions.",
                           "Nerokas ratkaisu? Merkitse se mahtavaksi ratkaisujesi listassa."),


    # The login, register and play-offline boxes.
    "LOL_YOU_MUST_BE": ("Log in to share and play levels.", "Kirjaudu jakamaan ja pelaamaan."),
    "LOL_EMAIL": ("E-mail", "Sähköposti"),
    "LOL_PASSWORD": ("Password", "Salasana"),
    "LOL_REGISTER": ("Register", "Liity"),
    "LOL_LOGIN": ("Log in", "Kirjaudu"),
    "LOL_TROUBLE_SIGNING_IN?": ("Trouble signing in?", "Ongelmia kirjautumisessa?"),
    "LOL_REMEMBER_ME": ("Remember me", "Muista minut"),
    # One line: the labels of the fields stand right under it.
    "LOL_CREATE_YOUR_ACCOUNT": ("Join to share your levels.", "Liity ja jaa kenttäsi muille."),
    "LOL_EMAIL_ADDRESS": ("E-mail", "Sähköposti"),
    "LOL_USER_NAME": ("User name", "Käyttäjänimi"),
    "LOL_RE-TYPE_PASSWORD": ("Retype it", "Uudelleen"),
    "LOL_SUBMIT": ("Submit", "Lähetä"),
    "LOL_I_AGREE_TO": ("I agree to the terms of use", "Hyväksyn käyttöehdot"),
    "LOL_SOME_OF_THE": ("Some of the game needs the online service: sharing levels and playing shared ones.",
                        "Kenttien jakaminen ja jaettujen kenttien pelaaminen vaativat verkkopalvelun."),
    "LOL_PERMANENTLY_OFFLINE": ("Always offline", "Aina offline"),

    # The level editor's save that failed.
    "LOL_LEVEL_NOT_SAVED": ("The level could not be saved:", "Kenttää ei voitu tallentaa:"),
    # A level asked for (a new game, the editor's test play) that cannot be read.
    "LOL_LEVEL_NOT_READ": ("The level could not be read", "Kenttää ei voitu lukea"),
}

# The levels' names and hints, kept with the levels.
import sys  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402
TEXTS.update(make_levels.locale_texts())

# The hover texts of the editor's toolbar buttons. The drawing tools name
# the undo and redo keys the start-up scripts bind.
UNDO_EN = " Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes."
UNDO_FI = " Ctrl+Z kumoaa, Ctrl+Y tai Ctrl+Shift+Z palauttaa."
TEXTS.update({
    "LOL_PINS!_DRAG_THESE": ("Pins! Drag these onto the level to pin things down.",
                             "Nastat! Raahaa näitä kenttään kiinnittämään asioita."),
    "LOL_THE_BALL!_DRAG": ("The ball! Drag it to where the level starts.",
                           "Pallo! Raahaa se paikkaan, josta kenttä alkaa."),
    "LOL_STARS!_DRAG_STARS": ("Stars! Drag stars for the ball to collect.",
                              "Tähdet! Raahaa tähtiä pallon kerättäviksi."),
    "LOL_GAME_PINS!_PRE-SET": ("Game pins! Pre-set pins the player can use.",
                               "Pelinastat! Valmiita nastoja pelaajan käyttöön."),
    "LOL_ROCKET!_ROCKETS_WHAT": ("Rocket! Rockets, what else?", "Raketti! Raketteja, mitäpä muuta?"),
    "LOL_FORCE!_FORCE_ARROWS": ("Force! Force arrows push what is pinned inside them.",
                                "Voima! Voimanuolet työntävät sitä, mikä on kiinnitetty niiden sisään."),
    "LOL_DRAWING_TOOL._DRAW": ("Drawing tool. Draw boxes, lines and shapes." + UNDO_EN,
                               "Piirtotyökalu. Piirrä laatikoita, viivoja ja muotoja." + UNDO_FI),
    "LOL_MOVE_TOOL._ALLOWS": ("Move tool. Allows you to move and turn objects." + UNDO_EN,
                              "Siirtotyökalu. Voit siirtää ja kääntää esineitä." + UNDO_FI),
    "LOL_ROPE_DRAWING_TOOL.": ("Rope drawing tool. Draw ropes between things." + UNDO_EN,
                               "Köysityökalu. Piirrä köysiä asioiden välille." + UNDO_FI),
})

LANGUAGES = [("en", "English", 0), ("fi", "Suomi", 1)]


def write(code, name, column):
    lines = ["<LocalizationData language=%s >" % quoteattr(name)]
    for key in sorted(TEXTS):
        lines.append("  <Entry id=%s >%s</Entry>" % (quoteattr(key), escape(TEXTS[key][column])))
    lines.append("</LocalizationData>")
    path = os.path.join(ROOT, "data", "locales", code + ".xml")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    for code, name, column in LANGUAGES:
        write(code, name, column)
