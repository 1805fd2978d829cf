// The page's texts in French; the keys and placeholders follow en.js. A
// no-break space (\u00a0) comes before the colon and inside the guillemets,
// as French typography wants.
export const strings = {
  languageName: 'Français',
  direction: 'ltr',
  title: 'Tovrik\u00a0: fichiers de dictaphone en WAV',
  languageLabel: 'Langue',
  intro: 'Convertit les fichiers .rk et .vrx du dictaphone en fichiers WAV lisibles partout.',
  privacy: 'Tout se passe sur cet appareil\u00a0: rien n’est envoyé, et la page fonctionne sans connexion.',
  chooseHeading: 'Choisir des enregistrements',
  chooseHelp: 'Si vous choisissez un dossier, tous les fichiers .rk et .vrx qu’il contient sont convertis, ' +
    'sous-dossiers compris. Gardez le nom que le dictaphone a donné à chaque fichier\u00a0: c’est le nom qui indique ' +
    'si le fichier contient des blocs d’avance rapide, et un fichier renommé risque d’être lu comme du bruit.',
  dropWords: 'Déposez ici des enregistrements ou un dossier, ou choisissez-les.',
  chooseFiles: 'Choisir des fichiers…',
  chooseFolder: 'Choisir un dossier…',
  folderNote: 'Le navigateur peut demander s’il faut «\u00a0importer\u00a0» les fichiers du dossier\u00a0: ils ne quittent pas cet appareil, la page ne fait que les lire.',
  resultsHeading: 'Fichiers convertis',
  clearList: 'Vider la liste',
  footerCommandLine: 'La même conversion fonctionne aussi en ligne de commande\u00a0:',
  waiting: 'En attente de conversion',
  converting: 'Conversion\u00a0: {percent}',
  details: '{duration} de son, {size}',
  noSound: 'Cet enregistrement ne contient aucun son\u00a0: le fichier WAV est vide.',
  play: 'Écouter {name}',
  download: 'Télécharger {name}',
  readBlocks: 'Lu en sautant les blocs d’avance rapide, car son nom ne se termine ni par rk ni par RK.',
  readEndsInRk: 'Lu comme un enregistrement simple, sans blocs d’avance rapide, car son nom se termine par {ending}.',
  readShortName: 'Lu comme un enregistrement simple, sans blocs d’avance rapide, car son nom compte trois caractères ou moins.',
  readFiveBit: 'Lu sans sauter de blocs d’avance rapide\u00a0: dans les enregistrements sur 5\u00a0bits, aucun bloc ' +
    'n’est jamais sauté, quel que soit le nom\u00a0; les blocs que le fichier contient éventuellement sont lus comme du son.',
  commandLineSays: 'La ligne de commande indique\u00a0:',
  browserSays: 'Le navigateur indique\u00a0:',
  convertingCount: {
    one: 'Conversion de {count} fichier.',
    many: 'Conversion de {count} de fichiers.',
    other: 'Conversion de {count} fichiers.',
  },
  summaryConverted: { one: '{count} converti', many: '{count} convertis', other: '{count} convertis' },
  summaryFailed: {
    one: '{count} n’a pas pu être converti',
    many: '{count} n’ont pas pu être convertis',
    other: '{count} n’ont pas pu être convertis',
  },
  summaryToGo: 'encore {count} à convertir',
  summaryOthers: {
    one: '{count} autre fichier n’était pas un enregistrement',
    many: '{count} d’autres fichiers n’étaient pas des enregistrements',
    other: '{count} autres fichiers n’étaient pas des enregistrements',
  },
  listSeparator: ', ',
  sentenceEnd: '.',
  downloadAll: 'Tout télécharger dans un fichier ZIP',
  makingZip: 'Création du fichier ZIP…',
  zipHolds: {
    one: '{name} contient {count} fichier WAV.',
    many: '{name} contient {count} de fichiers WAV.',
    other: '{name} contient {count} fichiers WAV.',
  },
  saveAll: 'Tout sauvegarder dans un dossier…',
  savingInto: {
    one: 'Sauvegarde en cours dans le dossier «\u00a0{folder}\u00a0»\u00a0: {count} fichier sauvegardé.',
    many: 'Sauvegarde en cours dans le dossier «\u00a0{folder}\u00a0»\u00a0: {count} de fichiers sauvegardés.',
    other: 'Sauvegarde en cours dans le dossier «\u00a0{folder}\u00a0»\u00a0: {count} fichiers sauvegardés.',
  },
  savedAs: 'Sauvegardé dans le dossier sous le nom {path}.',
  savedRenamed: 'Sauvegardé dans le dossier sous le nom {path}\u00a0: un fichier nommé {name} s’y trouvait déjà et reste tel quel.',
  saveFailed: 'Ce fichier WAV n’a pas pu être sauvegardé dans le dossier.',
  failWavLimit: 'Cet enregistrement contient plus de son qu’un fichier WAV ne peut en contenir\u00a0: un fichier WAV ' +
    'peut contenir au plus {size}, soit environ {duration} de son.',
  failUnkept: 'Le navigateur a manqué de place pour le fichier WAV\u00a0: cet appareil manque peut-être de mémoire ou ' +
    'd’espace disque. Fermez d’autres onglets ou libérez de la place, puis cliquez sur «\u00a0Réessayer\u00a0».',
  zipFailed: 'Le navigateur n’a pas pu créer le fichier ZIP\u00a0: cet appareil manque peut-être de mémoire ou ' +
    'd’espace disque. Téléchargez plutôt les fichiers WAV un par un.',
  failEmpty: 'Le fichier est vide.',
  failWidth: 'Ce n’est pas un fichier de dictaphone\u00a0: son premier octet indique des codes sur {width}\u00a0bits. ' +
    'Les fichiers de dictaphone utilisent des codes sur 3, 4 ou 5\u00a0bits.',
  failNotWidth: 'Ce n’est pas un fichier de dictaphone\u00a0: son premier octet vaut {value}, ce qui n’est pas une ' +
    'largeur de code. Les fichiers de dictaphone utilisent des codes sur 3, 4 ou 5\u00a0bits.',
  failOtherFormat: 'Ce fichier est déjà au format {format}, ce n’est pas un fichier de dictaphone\u00a0: il peut être lu tel quel.',
  failZipArchive: 'C’est une archive ZIP, pas un fichier de dictaphone\u00a0: décompressez-la d’abord, puis choisissez les enregistrements qu’elle contient.',
  failUnreadable: 'Le navigateur n’a pas pu lire ce fichier. S’il a été déplacé ou modifié, choisissez-le à nouveau.',
  failOldBrowser: 'Ce navigateur ne peut pas faire fonctionner le convertisseur. Tout navigateur de 2023 ou plus récent ' +
    'le peut\u00a0: mettez-le à jour.',
  failNoStart: 'Le navigateur n’a pas pu démarrer le convertisseur\u00a0: cet appareil manque peut-être de mémoire, ou un ' +
    'réglage du navigateur l’interdit. Fermez d’autres onglets, puis cliquez sur «\u00a0Réessayer\u00a0».',
  failStopped: 'Le convertisseur s’est arrêté de façon inattendue.',
  tryAgain: 'Réessayer',
  waitingForStorage: 'Conversion\u00a0: {percent}. Le navigateur fait de la place pour le fichier WAV…',
  failNoAnswer: 'Le convertisseur ne répond plus.',
  keepRecordings: 'Ce navigateur ne garde qu’une partie des fichiers WAV à la fois et refait les autres à partir de leurs enregistrements quand vous les écoutez, les téléchargez ou les sauvegardez\u00a0: laissez les enregistrements où ils sont jusqu’à ce que vous ayez sauvegardé les fichiers WAV.',
  failMadeAgain: 'Ce fichier WAV est refait à partir de son enregistrement quand il le faut, et le navigateur n’a pas pu lire l’enregistrement\u00a0: remettez-le où il était, puis réessayez.',
  makingZipOf: 'Création du fichier ZIP {number} sur {total}…',
  zipsHold: 'Les fichiers WAV sont répartis dans plusieurs fichiers ZIP, de {first} à {last}\u00a0: ce navigateur ne peut pas tous les contenir dans un seul.',
  zipRecordingGone: 'Un fichier WAV devait être refait à partir de son enregistrement, et le navigateur n’a pas pu lire l’enregistrement\u00a0: remettez les enregistrements où ils étaient, puis réessayez.',
};
