// The page's texts in German; the keys and placeholders follow en.js.
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS.de = {
  languageName: 'Deutsch',
  direction: 'ltr',
  title: 'Tovrik: Diktiergerät-Dateien in WAV umwandeln',
  languageLabel: 'Sprache',
  intro: 'Wandelt die .rk- und .vrx-Dateien des Diktiergeräts in WAV-Dateien um, die sich überall abspielen lassen.',
  privacy: 'Alles geschieht auf diesem Gerät: Nichts wird hochgeladen, und die Seite funktioniert auch ohne Internetverbindung.',
  chooseHeading: 'Aufnahmen auswählen',
  chooseHelp: 'Wenn Sie einen Ordner auswählen, wird jede .rk- und .vrx-Datei darin umgewandelt, auch in den ' +
    'Unterordnern. Lassen Sie jeder Datei den Namen, den das Diktiergerät ihr gegeben hat: Am Namen erkennt man, ' +
    'ob die Datei Vorspul-Blöcke enthält, und eine umbenannte Datei wird womöglich als Rauschen abgespielt.',
  dropWords: 'Ziehen Sie Aufnahmen oder einen Ordner hierher, oder wählen Sie sie aus.',
  chooseFiles: 'Dateien auswählen…',
  chooseFolder: 'Ordner auswählen…',
  folderNote: 'Der Browser fragt vielleicht, ob die Dateien des Ordners „hochgeladen“ werden sollen: Die Dateien bleiben auf diesem Gerät, die Seite liest sie nur.',
  resultsHeading: 'Umgewandelte Dateien',
  clearList: 'Liste leeren',
  footerCommandLine: 'Dieselbe Umwandlung gibt es auch für die Kommandozeile:',
  waiting: 'Wartet auf Umwandlung',
  converting: 'Wird umgewandelt: {percent}',
  details: '{duration} Ton ({size})',
  noSound: 'Diese Aufnahme enthält keinen Ton: Die WAV-Datei ist leer.',
  play: '{name} abspielen',
  download: '{name} herunterladen',
  readBlocks: 'Mit übersprungenen Vorspul-Blöcken gelesen, weil der Name nicht auf rk oder RK endet.',
  readEndsInRk: 'Als einfache Aufnahme ohne Vorspul-Blöcke gelesen, weil der Name auf {ending} endet.',
  readShortName: 'Als einfache Aufnahme ohne Vorspul-Blöcke gelesen, weil der Name höchstens drei Zeichen hat.',
  readFiveBit: 'Ohne übersprungene Vorspul-Blöcke gelesen: In 5-Bit-Aufnahmen werden Vorspul-Blöcke nie übersprungen, ' +
    'wie auch immer die Datei heißt; enthält sie welche, werden sie als Ton abgespielt.',
  commandLineSays: 'Die Kommandozeile meldet:',
  browserSays: 'Der Browser meldet:',
  convertingCount: { one: '{count} Datei wird umgewandelt.', other: '{count} Dateien werden umgewandelt.' },
  summaryConverted: '{count} umgewandelt',
  summaryFailed: '{count} fehlgeschlagen',
  summaryToGo: '{count} ausstehend',
  summaryOthers: { one: '{count} weitere Datei war keine Aufnahme', other: '{count} weitere Dateien waren keine Aufnahmen' },
  listSeparator: ', ',
  sentenceEnd: '.',
  downloadAll: 'Alle als eine ZIP-Datei herunterladen',
  makingZip: 'ZIP-Datei wird erstellt…',
  zipHolds: { one: '{name} enthält {count} WAV-Datei.', other: '{name} enthält {count} WAV-Dateien.' },
  saveAll: 'Alle in einem Ordner speichern…',
  savingInto: 'Speichern im Ordner „{folder}“: {count} gespeichert.',
  savedAs: 'Im Ordner gespeichert als {path}.',
  savedRenamed: 'Im Ordner gespeichert als {path}: Dort gab es schon eine Datei namens {name}; sie bleibt unverändert.',
  saveFailed: 'Diese WAV-Datei konnte nicht im Ordner gespeichert werden.',
  failWavLimit: 'Diese Aufnahme enthält mehr Ton, als eine WAV-Datei fassen kann: Eine WAV-Datei fasst höchstens {size}, ' +
    'etwa {duration} Ton.',
  failUnkept: 'Dem Browser fehlte der Platz für die WAV-Datei: Auf diesem Gerät ist vielleicht zu wenig Arbeitsspeicher ' +
    'oder Speicherplatz frei. Schließen Sie andere Tabs oder schaffen Sie Platz, und wählen Sie die Datei dann erneut aus.',
  zipFailed: 'Der Browser konnte die ZIP-Datei nicht erstellen: Auf diesem Gerät ist vielleicht zu wenig Arbeitsspeicher ' +
    'oder Speicherplatz frei. Laden Sie die WAV-Dateien stattdessen einzeln herunter.',
  failEmpty: 'Die Datei ist leer.',
  failWidth: 'Das ist keine Datei eines Diktiergeräts: Das erste Byte gibt {width}-Bit-Codes an. ' +
    'Diktiergeräte verwenden 3-, 4- oder 5-Bit-Codes.',
  failNotWidth: 'Das ist keine Datei eines Diktiergeräts: Das erste Byte ist {value} und damit keine Codebreite. ' +
    'Diktiergeräte verwenden 3-, 4- oder 5-Bit-Codes.',
  failOtherFormat: 'Diese Datei hat schon das Format {format} und ist keine Datei eines Diktiergeräts: Die Datei lässt sich so abspielen, wie sie ist.',
  failZipArchive: 'Das ist ein ZIP-Archiv, keine Datei eines Diktiergeräts: Entpacken Sie es zuerst, und wählen Sie dann die Aufnahmen darin aus.',
  failUnreadable: 'Der Browser konnte diese Datei nicht lesen. Wenn sie verschoben oder geändert wurde, wählen Sie sie erneut aus.',
  failOldBrowser: 'Dieser Browser kann den Konverter nicht ausführen. Jeder Browser von 2023 oder neuer kann das: Bitte aktualisieren Sie ihn.',
  failStopped: 'Der Konverter wurde unerwartet beendet.',
  tryAgain: 'Erneut versuchen',
  waitingForStorage: 'Wird umgewandelt: {percent}. Der Browser schafft Platz für die WAV-Datei…',
  failNoAnswer: 'Der Konverter antwortet nicht mehr.',
};
