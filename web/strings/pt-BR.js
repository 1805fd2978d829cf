// The page's texts in Portuguese (Brazil); the keys and placeholders follow en.js.
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS['pt-BR'] = {
  languageName: 'Português (Brasil)',
  direction: 'ltr',
  title: 'Tovrik: arquivos do gravador para WAV',
  languageLabel: 'Idioma',
  intro: 'Converte os arquivos .rk e .vrx do gravador de voz em arquivos WAV que tocam em qualquer lugar.',
  privacy: 'Tudo acontece neste aparelho: nada é enviado, e a página funciona sem internet.',
  chooseHeading: 'Escolher gravações',
  chooseHelp: 'Ao escolher uma pasta, todos os arquivos .rk e .vrx dela são convertidos, inclusive os das subpastas. ' +
    'Mantenha o nome que o gravador deu a cada arquivo: é pelo nome que se sabe se o arquivo tem blocos de avanço ' +
    'rápido, e um arquivo renomeado pode tocar como ruído.',
  dropWords: 'Arraste gravações ou uma pasta para cá, ou escolha-as.',
  chooseFiles: 'Escolher arquivos…',
  chooseFolder: 'Escolher uma pasta…',
  folderNote: 'O navegador pode perguntar se você quer “enviar” os arquivos da pasta: eles não saem deste aparelho, a página só os lê.',
  resultsHeading: 'Arquivos convertidos',
  clearList: 'Limpar a lista',
  footerCommandLine: 'A mesma conversão também funciona pela linha de comando:',
  waiting: 'Aguardando conversão',
  converting: 'Convertendo: {percent}',
  details: '{duration} de som, {size}',
  noSound: 'Esta gravação não tem som: o arquivo WAV está vazio.',
  play: 'Reproduzir {name}',
  download: 'Baixar {name}',
  readBlocks: 'Lido pulando os blocos de avanço rápido, porque o nome não termina em rk nem em RK.',
  readEndsInRk: 'Lido como gravação simples, sem blocos de avanço rápido, porque o nome termina em {ending}.',
  readShortName: 'Lido como gravação simples, sem blocos de avanço rápido, porque o nome tem três caracteres ou menos.',
  readFiveBit: 'Lido sem pular blocos de avanço rápido: em gravações de 5 bits nenhum bloco é pulado, ' +
    'seja qual for o nome, então os blocos que o arquivo tiver são reproduzidos como som.',
  commandLineSays: 'A linha de comando diz:',
  browserSays: 'O navegador diz:',
  convertingCount: { one: 'Convertendo {count} arquivo.', many: 'Convertendo {count} de arquivos.', other: 'Convertendo {count} arquivos.' },
  summaryConverted: 'convertidos: {count}',
  summaryFailed: 'com falha: {count}',
  summaryToGo: 'restantes: {count}',
  summaryOthers: {
    one: 'outro arquivo não era uma gravação',
    many: 'outros {count} de arquivos não eram gravações',
    other: 'outros {count} arquivos não eram gravações',
  },
  listSeparator: ', ',
  sentenceEnd: '.',
  downloadAll: 'Baixar tudo em um arquivo ZIP',
  makingZip: 'Criando o arquivo ZIP…',
  zipHolds: {
    one: '{name} contém {count} arquivo WAV.',
    many: '{name} contém {count} de arquivos WAV.',
    other: '{name} contém {count} arquivos WAV.',
  },
  saveAll: 'Salvar tudo em uma pasta…',
  savingInto: 'Salvando na pasta “{folder}” (salvos até agora: {count}).',
  savedAs: 'Salvo na pasta como {path}.',
  savedRenamed: 'Salvo na pasta como {path}: já havia um arquivo chamado {name}, que ficou como estava.',
  saveFailed: 'Não foi possível salvar este arquivo WAV na pasta.',
  failWavLimit: 'Esta gravação tem mais som do que cabe em um arquivo WAV: um arquivo WAV comporta no máximo {size}, ' +
    'cerca de {duration} de som.',
  failUnkept: 'O navegador ficou sem espaço para o arquivo WAV: pode faltar memória ou espaço em disco neste aparelho. ' +
    'Feche outras abas ou libere espaço e escolha o arquivo de novo.',
  zipFailed: 'O navegador não conseguiu criar o arquivo ZIP: pode faltar memória ou espaço em disco neste aparelho. ' +
    'Baixe os arquivos WAV um por um.',
  failEmpty: 'O arquivo está vazio.',
  failWidth: 'Este não é um arquivo de gravador: o primeiro byte indica códigos de {width} bits. ' +
    'Arquivos de gravador usam códigos de 3, 4 ou 5 bits.',
  failNotWidth: 'Este não é um arquivo de gravador: o primeiro byte é {value}, que não é uma largura de código. ' +
    'Arquivos de gravador usam códigos de 3, 4 ou 5 bits.',
  failOtherFormat: 'Este arquivo já está no formato {format} e não é um arquivo de gravador: pode ser reproduzido como está.',
  failZipArchive: 'Este é um arquivo ZIP, não um arquivo de gravador: descompacte-o primeiro e depois escolha as gravações que estão nele.',
  failUnreadable: 'O navegador não conseguiu ler este arquivo. Se ele foi movido ou alterado, escolha-o de novo.',
  failOldBrowser: 'Este navegador não consegue executar o conversor. Qualquer navegador de 2023 em diante consegue: atualize-o.',
  failStopped: 'O conversor parou inesperadamente.',
  tryAgain: 'Tentar de novo',
  waitingForStorage: 'Convertendo: {percent}. Aguardando o navegador liberar espaço para o arquivo WAV…',
  failNoAnswer: 'O conversor parou de responder.',
};
