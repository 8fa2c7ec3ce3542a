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
    "LOL_RESTART_LEVEL": ("Restart level", "Aloita kenttä alusta"),
    "LOL_END_LEVEL": ("End level", "Lopeta kenttä"),
    "LOL_END_PLAYBACK": ("End playback", "Lopeta toisto"),
    "LOL_LEVEL_NAME": ("Level name", "Kentän nimi"),
    "LOL_DESCRIPTION": ("Description", "Kuvaus"),
    "LOL_MUSIC_VOLUME": ("Music volume", "Musiikin voimakkuus"),
    "LOL_SOUND_EFFECTS": ("Sound effects", "Äänitehosteet"),
    "LOL_FULLSCREEN": ("Fullscreen", "Koko näyttö"),
    "LOL_RESOLUTION": ("Resolution", "Resoluutio"),
    "LOL_LANGUAGE": ("Language", "Kieli"),
    "LOL_LANGUAGE_CHANGE_MESSAGE": ("The new language is used from the next start of the game.",
                                    "Uusi kieli otetaan käyttöön, kun peli käynnistetään seuraavan kerran."),
    "LOL_PLAY_OFFLINE": ("Play offline", "Pelaa ilman verkkoa"),
    "LOL_NEEDS_MORE_STARS": ("You need more stars to go there.", "Tarvitset lisää tähtiä päästäksesi sinne."),
    "LOL_AWESOME_SOLUTION": ("Awesome solution", "Mahtava ratkaisu"),
    "LOL_ELEGANT_SOLUTION": ("Elegant solution", "Tyylikäs ratkaisu"),
    "LOL_OLD_SCHOOL_SOLUTION": ("Old school solution", "Vanhan koulun ratkaisu"),
    "LOL_UNKNOWN_FILE_FORMAT!SORRY": ("Unknown file format! Sorry.", "Tuntematon tiedostomuoto! Pahoittelut."),
}

# The levels' names and hints, kept with the levels.
import sys  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402
TEXTS.update(make_levels.locale_texts())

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
