// The page's texts in Spanish; the keys and placeholders follow en.js.
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS.es = {
  languageName: 'Español',
  direction: 'ltr',
  title: 'Tovrik: archivos de grabadora a WAV',
  languageLabel: 'Idioma',
  intro: 'Convierte los archivos .rk y .vrx de la grabadora de voz en archivos WAV que se pueden reproducir en cualquier parte.',
  privacy: 'Todo ocurre en este dispositivo: no se sube nada y la página funciona sin conexión.',
  chooseHeading: 'Elegir grabaciones',
  chooseHelp: 'Si eliges una carpeta, se convierten todos los archivos .rk y .vrx que contiene, también los de sus ' +
    'subcarpetas. Conserva el nombre que la grabadora dio a cada archivo: el nombre indica si el archivo contiene ' +
    'bloques de avance rápido, y un archivo renombrado puede sonar como ruido.',
  dropWords: 'Arrastra aquí grabaciones o una carpeta, o elígelas.',
  chooseFiles: 'Elegir archivos…',
  chooseFolder: 'Elegir una carpeta…',
  folderNote: 'Puede que el navegador pregunte si quieres «subir» los archivos de la carpeta: no salen de este dispositivo, la página solo los lee.',
  resultsHeading: 'Archivos convertidos',
  clearList: 'Vaciar la lista',
  footerCommandLine: 'La misma conversión funciona también en la línea de comandos:',
  waiting: 'En espera',
  converting: 'Convirtiendo: {percent}',
  details: '{duration} de sonido, {size}',
  noSound: 'Esta grabación no contiene sonido: el archivo WAV está vacío.',
  play: 'Reproducir {name}',
  download: 'Descargar {name}',
  readBlocks: 'Leído saltando los bloques de avance rápido, porque su nombre no termina en rk ni en RK.',
  readEndsInRk: 'Leído como grabación simple, sin bloques de avance rápido, porque su nombre termina en {ending}.',
  readShortName: 'Leído como grabación simple, sin bloques de avance rápido, porque su nombre tiene tres caracteres o menos.',
  readFiveBit: 'Leído sin saltar bloques de avance rápido: en las grabaciones de 5 bits nunca se salta ningún bloque, ' +
    'sea cual sea el nombre, así que los bloques que contenga el archivo se reproducen como sonido.',
  commandLineSays: 'La línea de comandos dice:',
  browserSays: 'El navegador dice:',
  convertingCount: { one: 'Convirtiendo {count} archivo.', many: 'Convirtiendo {count} de archivos.', other: 'Convirtiendo {count} archivos.' },
  summaryConverted: { one: '{count} convertido', many: '{count} convertidos', other: '{count} convertidos' },
  summaryFailed: { one: '{count} no se pudo convertir', many: '{count} no se pudieron convertir', other: '{count} no se pudieron convertir' },
  summaryToGo: { one: 'falta {count}', many: 'faltan {count}', other: 'faltan {count}' },
  summaryOthers: {
    one: 'otro archivo no era una grabación',
    many: 'otros {count} de archivos no eran grabaciones',
    other: 'otros {count} archivos no eran grabaciones',
  },
  listSeparator: ', ',
  sentenceEnd: '.',
  downloadAll: 'Descargar todo en un archivo ZIP',
  makingZip: 'Creando el archivo ZIP…',
  zipHolds: {
    one: '{name} contiene {count} archivo WAV.',
    many: '{name} contiene {count} de archivos WAV.',
    other: '{name} contiene {count} archivos WAV.',
  },
  saveAll: 'Guardar todo en una carpeta…',
  savingInto: {
    one: 'Guardando en la carpeta «{folder}»: {count} guardado.',
    many: 'Guardando en la carpeta «{folder}»: {count} guardados.',
    other: 'Guardando en la carpeta «{folder}»: {count} guardados.',
  },
  savedAs: 'Guardado en la carpeta como {path}.',
  savedRenamed: 'Guardado en la carpeta como {path}: ya había un archivo llamado {name}, que se ha dejado tal cual.',
  saveFailed: 'No se pudo guardar este archivo WAV en la carpeta.',
  failWavLimit: 'Esta grabación tiene más sonido del que cabe en un archivo WAV: un archivo WAV puede contener como máximo {size}, ' +
    'unas {duration} de sonido.',
  failUnkept: 'El navegador se quedó sin espacio para el archivo WAV: puede que a este dispositivo le falte memoria o espacio en disco. ' +
    'Cierra otras pestañas o libera espacio y vuelve a elegir el archivo.',
  zipFailed: 'El navegador no pudo crear el archivo ZIP: puede que a este dispositivo le falte memoria o espacio en disco. ' +
    'Descarga los archivos WAV uno a uno.',
  failEmpty: 'El archivo está vacío.',
  failWidth: 'No es un archivo de grabadora: su primer byte indica códigos de {width} bits. ' +
    'Los archivos de grabadora usan códigos de 3, 4 o 5 bits.',
  failNotWidth: 'No es un archivo de grabadora: su primer byte es {value}, que no es un ancho de código. ' +
    'Los archivos de grabadora usan códigos de 3, 4 o 5 bits.',
  failOtherFormat: 'Este archivo ya está en formato {format} y no es un archivo de grabadora: se puede reproducir tal cual.',
  failZipArchive: 'Es un archivo ZIP, no un archivo de grabadora: descomprímelo primero y luego elige las grabaciones que contiene.',
  failUnreadable: 'El navegador no pudo leer este archivo. Si se ha movido o cambiado, vuelve a elegirlo.',
  failOldBrowser: 'Este navegador no puede ejecutar el conversor. Cualquier navegador de 2023 o posterior sirve: actualízalo.',
  failStopped: 'El conversor se detuvo de forma inesperada.',
  tryAgain: 'Reintentar',
  waitingForStorage: 'Convirtiendo: {percent}. Esperando a que el navegador haga sitio para el archivo WAV…',
  failNoAnswer: 'El conversor dejó de responder.',
};
