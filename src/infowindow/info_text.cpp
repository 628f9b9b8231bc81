#include "infowindow/info_text.h"

namespace wurlo {

const std::string& infoHeading() {
    static const std::string heading = "Parameter aus Pro/ENGINEER Datei auslesen";
    return heading;
}

const std::vector<std::string>& infoTextLines() {
    static const std::vector<std::string> lines = {
        "Dieses Programm dient zum Darstellen ",
        "von Parametern in Pro/ENGINEER ",
        "Dateien aller Versionen. ",
        "Die Ausgabe erfolgt in eine Datei. Der ",
        "Speicherort kann individuell festgelegt ",
        "werden.",
        "Namen mit ä,ü,ö,Ä,Ü,Ö werden ",
        "angenommen.",
        "Die Parameter müssen von der ",
        "Bezeichnung her bekannt sein und ",
        "werden zunächst eingegeben. Die ",
        "Werte liest dieses Programm aus der ",
        "Parametertabelle des Modells, wenn ",
        "\"Werte aus der Parametertabelle ",
        "lesen\" gewählt ist; sonst schneidet ",
        "es sie aus dem Text der Datei, was ",
        "bei neueren Dateien falsche Werte ",
        "geben kann.",
        "Das Programm kann direkt aus dem ",
        "Dateimanager gestartet werden und zwar ",
        "mit dem Kontextmenü \"Öffnen mit ...\". ",
        "Dann erscheint das Programmfenster ",
        "mit den Ergebnissen. Eine Datei oder ",
        "ein Ordner kann auch auf das Fenster ",
        "gezogen werden.",
    };
    return lines;
}

std::string infoText() {
    std::string text;
    for (const std::string& line : infoTextLines()) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace wurlo
