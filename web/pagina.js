// The page's script: reads the chosen file in the browser, hands its bytes to the
// module (the library compiled to WebAssembly) and shows what it answers; a field typed
// in the page goes to the module too, which reads, formats and checks it. Every rule,
// layout and message comes from the module; this script only lays them out and keeps
// the lines in order. Whole files are checked in a worker with its own module, so that
// the page answers while a large file is checked.
'use strict';

const pagina = {
  modulo: null,
  original: null,    // the bytes as opened
  inicios: null,     // Uint32Array: where each of the original lines starts
  crlf: false,       // every original line ends with CR LF
  linhas: [],        // the file now: a number is original line i, a Uint8Array a line typed here
  nome: '',
  utf8: false,
  achados: [],       // as validar --json gives them, of the file now
  porLinha: new Map(),
  registros: [],     // [record, lines] as the checker counted them
  resumo: null,
  contadores: null,  // Int32Array: what record 90 counts, by the library's counters
  uf: '',
  linha: 0,          // the line shown field by field (from 1)
  tempo: 0,          // milliseconds the last whole-file check took
  feitos: [],        // changes, for undo
  desfeitos: [],     // undone changes, for redo
  verificado: null,  // the bytes of the last check, when the page keeps them
  salvo: null,       // {nome, bytes, resposta} of the last save
  gerado: null,      // the last file built from an input
  reparo: null,      // the repair of the file now: {resposta, aceitas}
};
window.escriturador = pagina;  // for the browser test and for a curious user

const $ = (id) => document.getElementById(id);
const decodificador = { cp1252: new TextDecoder('windows-1252'), utf8: new TextDecoder('utf-8') };
const PRIMEIRAS = 500;  // findings shown at first in each group; the rest on request
const CR = 13, LF = 10;

function el(tag, props = {}, ...filhos) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'class') e.className = v;
    else if (k === 'dados') Object.assign(e.dataset, v);
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k === 'value') e.value = v;
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const f of filhos) if (f !== null && f !== undefined) e.append(f instanceof Node ? f : String(f));
  return e;
}

// Calls a module function and reads back its answer. A Uint8Array goes as its address
// and length, a string as a NUL-ended UTF-8 text, an Int32Array as its address and
// count, a number as itself.
function chamarEm(m, funcao, ...args) {
  const ponteiros = [];
  const copiar = (b) => {
    const p = m._malloc(b.byteLength + 1);
    m.HEAPU8.set(new Uint8Array(b.buffer, b.byteOffset, b.byteLength), p);
    m.HEAPU8[p + b.byteLength] = 0;
    ponteiros.push(p);
    return p;
  };
  try {
    const valores = [];
    for (const a of args) {
      if (a instanceof Uint8Array) valores.push(copiar(a), a.length);
      else if (a instanceof Int32Array) valores.push(copiar(a), a.length);
      else if (typeof a === 'string') valores.push(copiar(new TextEncoder().encode(a)));
      else valores.push(a);
    }
    m['_' + funcao](...valores);
    const r = m._web_resultado();
    return JSON.parse(new TextDecoder().decode(m.HEAPU8.subarray(r, r + m._web_tamanho())));
  } finally {
    for (const p of ponteiros) m._free(p);
  }
}
const chamar = (funcao, ...args) => chamarEm(pagina.modulo, funcao, ...args);

// The module hands bytes over as one character each (U+0000 to U+00FF).
const deCaracteres = (texto) => Uint8Array.from(texto, (c) => c.charCodeAt(0));

function estado(texto) { $('estado').textContent = texto; }

function numero(n) { return n.toLocaleString('pt-BR'); }

function plural(n, um, varios) { return `${numero(n)} ${n === 1 ? um : varios}`; }

// An amount of `decimais` implied places, digits as the module gives them, written
// with its decimal comma.
function valor(digitos, decimais) {
  const n = BigInt(digitos);
  const base = 10n ** BigInt(decimais);
  const inteiro = (n / base).toLocaleString('pt-BR');
  return decimais > 0 ? `${inteiro},${(n % base).toString().padStart(decimais, '0')}` : inteiro;
}

function data(aaaammdd) {
  return /^\d{8}$/.test(aaaammdd) ? `${aaaammdd.slice(6)}/${aaaammdd.slice(4, 6)}/${aaaammdd.slice(0, 4)}` : aaaammdd;
}

// --- The worker: checks whole files with its own module ---------------------------------

// Runs inside the worker. It answers each job with its progress and its result; a job
// is cancelled by ending the worker.
function trabalhador() {
  let modulo = null;
  const pronto = EscrituradorModule().then((m) => { modulo = m; });

  // Where each line starts, and whether every line ends with CR LF.
  function inicios(bytes) {
    let n = 1;
    for (let i = 0; i < bytes.length; ++i) if (bytes[i] === LF && i + 1 < bytes.length) ++n;
    const r = new Uint32Array(bytes.length === 0 ? 0 : n);
    let k = 0, crlf = bytes.length > 0 && bytes[bytes.length - 1] === LF;
    if (bytes.length > 0) r[k++] = 0;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] !== LF) continue;
      if (i === 0 || bytes[i - 1] !== CR) crlf = false;
      if (i + 1 < bytes.length) r[k++] = i + 1;
    }
    return { inicios: r, crlf };
  }

  self.onmessage = async (e) => {
    const t = e.data;
    await pronto;
    const m = modulo;
    const bytes = t.arquivo ? new Uint8Array(await t.arquivo.arrayBuffer()) : new Uint8Array(t.bytes);
    const antes = performance.now();
    const tamanho = bytes.length;
    const p = m._malloc(tamanho + 1);
    m.HEAPU8.set(bytes, p);
    const ler = () => JSON.parse(new TextDecoder().decode(
      m.HEAPU8.subarray(m._web_resultado(), m._web_resultado() + m._web_tamanho())));
    if (t.corrigir !== undefined) {
      const recusadas = new TextEncoder().encode(t.corrigir + '\0');
      const pr = m._malloc(recusadas.length);
      m.HEAPU8.set(recusadas, pr);
      m._web_corrigir(p, tamanho, pr, t.estrito ? 1 : 0);
      m._free(pr);
      m._free(p);
      self.postMessage({ id: t.id, tipo: 'pronto', reparo: ler(), tempo: performance.now() - antes });
      return;
    }
    if (t.inicios) {
      // The page keeps the bytes it opened; they go to it rather than being copied.
      const r = inicios(bytes);
      self.postMessage({ id: t.id, tipo: 'inicios', inicios: r.inicios, crlf: r.crlf, bytes },
                       [r.inicios.buffer, bytes.buffer]);
    }
    const nome = new TextEncoder().encode(t.nome + '\0');
    const pn = m._malloc(nome.length);
    m.HEAPU8.set(nome, pn);
    m._web_verificar_inicio(p, tamanho, t.utf8 ? 1 : 0, pn);
    let ultimo = 0;
    while (m._web_verificar_passo(20000)) {
      const agora = performance.now();
      if (agora - ultimo > 100) {
        ultimo = agora;
        self.postMessage({ id: t.id, tipo: 'progresso', lido: m._web_verificar_lido(), total: tamanho });
      }
    }
    m._free(pn);
    m._web_verificar_fim();
    const resposta = ler();
    self.postMessage({ id: t.id, tipo: 'pronto', resposta, tempo: performance.now() - antes });
    // The summary after the findings, which are awaited first.
    if (t.resumo) {
      m._web_resumo(p, tamanho);
      self.postMessage({ id: t.id, tipo: 'resumo', resumo: ler() });
    }
    m._free(p);
  };
}

const trabalho = { worker: null, id: 0, esperando: null, resumo: null };

// The worker's script: the module's own factory and the function above, as text, so
// that it runs from a page opened from disk (no file is fetched).
function novoTrabalhador() {
  const fonte = ['"use strict";', 'var _scriptDir = undefined;', `var EscrituradorModule = (${EscrituradorModule.toString()});`,
    `const CR = ${CR}, LF = ${LF};`, `(${trabalhador.toString()})();`].join('\n');
  const url = URL.createObjectURL(new Blob([fonte], { type: 'text/javascript' }));
  const w = new Worker(url);
  URL.revokeObjectURL(url);
  w.onmessage = (e) => aoTrabalho(e.data);
  w.onerror = (e) => { estado(`A verificação falhou: ${e.message}`); terminarAndamento(); };
  return w;
}

// Checks `origem` (a File, or bytes of the file now) in the worker; `depois` takes the
// answer. A check under way is dropped for the new one.
function verificarNoTrabalhador(origem, opcoes, depois) {
  if (trabalho.esperando) cancelarTrabalho(false);
  if (!trabalho.worker) trabalho.worker = novoTrabalhador();
  const id = ++trabalho.id;
  trabalho.esperando = { id, depois, opcoes };
  const tarefa = { id, nome: pagina.nome, utf8: pagina.utf8, resumo: !!opcoes.resumo, inicios: !!opcoes.inicios,
                   corrigir: opcoes.corrigir, estrito: !!opcoes.estrito };
  $('andamento').hidden = false;
  $('progresso').value = 0;
  $('progresso-texto').textContent = 'Verificando…';
  document.body.dataset.verificando = '1';
  if (origem instanceof Blob) {
    tarefa.arquivo = origem;
    trabalho.worker.postMessage(tarefa);
  } else {
    tarefa.bytes = origem.buffer;
    trabalho.worker.postMessage(tarefa, [origem.buffer]);
  }
}

function aoTrabalho(d) {
  if (d.tipo === 'resumo') {
    const r = trabalho.resumo;
    trabalho.resumo = null;
    if (r && r.id === d.id) r.aoResumir(d.resumo);
    return;
  }
  const t = trabalho.esperando;
  if (!t || d.id !== t.id) return;
  if (d.tipo === 'progresso' && !document.body.dataset.verificando) return;
  if (d.tipo === 'inicios') {
    if (t.opcoes.aoLer) t.opcoes.aoLer(d);
  } else if (d.tipo === 'progresso') {
    $('progresso').value = d.total ? d.lido / d.total : 0;
    $('progresso-texto').textContent = `Verificando: ${Math.floor(100 * d.lido / Math.max(1, d.total))}%`;
  } else if (d.tipo === 'pronto') {
    trabalho.esperando = null;
    if (t.opcoes.aoResumir) trabalho.resumo = { id: t.id, aoResumir: t.opcoes.aoResumir };
    terminarAndamento();
    t.depois(d);
  }
}

function terminarAndamento() {
  $('andamento').hidden = true;
  delete document.body.dataset.verificando;
}

// Ends the worker, and with it the check under way.
function cancelarTrabalho(dizer) {
  if (trabalho.worker) trabalho.worker.terminate();
  trabalho.worker = null;
  trabalho.esperando = null;
  trabalho.resumo = null;
  terminarAndamento();
  if (dizer) {
    estado('Verificação cancelada: os problemas mostrados podem não ser os do arquivo como está.');
    document.body.dataset.pronto = String(Date.now());
  }
}

// --- The file now: its lines, and the bytes they make -----------------------------------

function totalDeLinhas() { return pagina.linhas.length; }

// Line `n` (from 1), without its line break.
function bytesDaLinha(n) {
  const e = pagina.linhas[n - 1];
  if (e instanceof Uint8Array) return e;
  const inicio = pagina.inicios[e];
  let fim = e + 1 < pagina.inicios.length ? pagina.inicios[e + 1] : pagina.original.length;
  if (fim > inicio && pagina.original[fim - 1] === LF) --fim;
  if (fim > inicio && pagina.original[fim - 1] === CR) --fim;
  return pagina.original.subarray(inicio, fim);
}

function textoDaLinha(n) { return decodificador[pagina.utf8 ? 'utf8' : 'cp1252'].decode(bytesDaLinha(n)); }

// The file as it is now, every line ended by CR LF (as the Convênio asks and as it is
// saved). Runs of untouched lines are copied at once when the file had CR LF already.
function bytesDoArquivo() {
  const n = pagina.linhas.length;
  let tamanho = 0;
  for (let i = 1; i <= n; ++i) tamanho += bytesDaLinha(i).length + 2;
  const saida = new Uint8Array(tamanho);
  let at = 0;
  for (let i = 0; i < n;) {
    const e = pagina.linhas[i];
    if (pagina.crlf && typeof e === 'number') {
      let j = i + 1;
      while (j < n && pagina.linhas[j] === pagina.linhas[j - 1] + 1) ++j;
      const fim = pagina.linhas[j - 1] + 1 < pagina.inicios.length ? pagina.inicios[pagina.linhas[j - 1] + 1] : pagina.original.length;
      saida.set(pagina.original.subarray(pagina.inicios[e], fim), at);
      at += fim - pagina.inicios[e];
      i = j;
      continue;
    }
    const b = bytesDaLinha(i + 1);
    saida.set(b, at);
    at += b.length;
    saida[at++] = CR;
    saida[at++] = LF;
    ++i;
  }
  return saida;
}

// --- Opening a file -------------------------------------------------------------------

async function abrir(arquivo) {
  if (!pagina.modulo) return;
  estado(`Lendo ${arquivo.name}…`);
  pagina.nome = arquivo.name;
  pagina.utf8 = $('codificacao').value === 'utf8';
  pagina.arquivo = arquivo;
  pagina.feitos = [];
  pagina.desfeitos = [];
  pagina.reparo = null;
  pagina.resumo = null;
  pagina.contadores = null;
  pagina.aviso90 = '';
  $('desfazer').disabled = true;
  $('refazer').disabled = true;
  $('salvo').textContent = '';
  verificarAberto();
}

// Checks the opened file as it was read (again after the encoding changes), or whole
// bytes that take the place of the file now (a repair, and its undo).
function verificarAberto(origem = pagina.arquivo) {
  if (!origem) return;
  pagina.utf8 = $('codificacao').value === 'utf8';
  verificarNoTrabalhador(origem, {
    resumo: true, inicios: true,
    aoLer: (d) => {
      // The lines can be seen while the check goes on.
      pagina.original = d.bytes;
      pagina.inicios = d.inicios;
      pagina.crlf = d.crlf;
      pagina.linhas = new Array(d.inicios.length);
      for (let i = 0; i < d.inicios.length; ++i) pagina.linhas[i] = i;
      pagina.achados = [];
      pagina.porLinha = new Map();
      $('abas').hidden = false;
      $('barra-acoes').hidden = false;
      mostrarLinha(1, false);
    },
    aoResumir: (resumo) => {
      pagina.resumo = resumo;
      pagina.uf = resumo.uf;
      pagina.contadores = Int32Array.from(resumo.contadores);
      mostrarResumo(resumo);
      $('campos').dataset.chave = '';
      mostrarCampos(pagina.linha);
      document.body.dataset.pronto = String(Date.now());
    },
  }, (d) => {
    pagina.tempo = d.tempo;
    mostrarVerificacao(d.resposta, false);
    mostrarLinha(pagina.achados.find((a) => a.linha > 0)?.linha || 1, false);
    if (origem === pagina.arquivo) escolherAba(pagina.achados.length === 0 ? 'resumo' : 'achados');
  });
}

// Checks the file now, after a change; its findings replace those shown.
function verificarAgora() {
  clearTimeout(verificarAgora.espera);
  document.body.dataset.verificando = '1';
  verificarAgora.espera = setTimeout(() => {
    const bytes = bytesDoArquivo();
    if (pagina.manterBytes) pagina.verificado = bytes.slice();
    verificarNoTrabalhador(bytes, {}, (d) => {
      pagina.tempo = d.tempo;
      mostrarVerificacao(d.resposta);
      mostrarCampos(pagina.linha);
    });
  }, 250);
}

function mostrarVerificacao(resposta, pronto = true) {
  pagina.achados = resposta.achados;
  pagina.achadoAtual = null;
  pagina.registros = resposta.registros;
  pagina.porLinha = new Map();
  for (const a of pagina.achados) {
    if (!pagina.porLinha.has(a.linha)) pagina.porLinha.set(a.linha, []);
    pagina.porLinha.get(a.linha).push(a);
  }
  const problemas = pagina.achados.length;
  const editado = pagina.feitos.length > 0 ? ' (com as mudanças feitas aqui)' : '';
  estado(`${pagina.nome}${editado}: ${numero(resposta.linhas)} linhas, ` +
         (problemas === 0 ? 'nenhum problema encontrado' :
          `${plural(resposta.erros, 'erro', 'erros')} e ${plural(resposta.avisos, 'aviso', 'avisos')}`) +
         ` (verificado em ${numero(Math.round(pagina.tempo))} ms)` +
         (pagina.refez90 ? '. O registro 90 foi refeito pela biblioteca com as novas contagens.' : '') +
         (pagina.aviso90 && pagina.feitos.length > 0 ? `. ${pagina.aviso90}` : ''));
  pagina.refez90 = false;
  mostrarAchados();
  if (pagina.resumo) mostrarResumo(pagina.resumo);
  desenharLista();
  if (pronto) document.body.dataset.pronto = String(Date.now());
}

// --- Findings, grouped by severity and rule -------------------------------------------

function mostrarAchados() {
  const alvo = $('achados');
  alvo.replaceChildren();
  if (pagina.achados.length === 0) {
    alvo.append(el('p', { class: 'nada' }, 'Nenhum problema encontrado.'));
    return;
  }
  const grupos = new Map();
  for (const a of pagina.achados) {
    const chave = `${a.severidade}\u0000${a.regra}`;
    if (!grupos.has(chave)) grupos.set(chave, []);
    grupos.get(chave).push(a);
  }
  const ordem = [...grupos.keys()].sort((x, y) => (x.startsWith('erro') ? 0 : 1) - (y.startsWith('erro') ? 0 : 1));
  for (const chave of ordem) {
    const lista = grupos.get(chave);
    const [severidade, regra] = chave.split('\u0000');
    const ul = el('ul');
    const mostrar = (de, ate) => {
      for (const a of lista.slice(de, ate)) {
        const onde = a.linha > 0 ? `linha ${numero(a.linha)}, coluna ${a.coluna}` : 'o arquivo';
        const quem = [a.registro, a.campo].filter(Boolean).join(' ');
        const link = el('a', { href: `#linha-${a.linha}`, onclick: (e) => { e.preventDefault(); irParaAchado(a); } }, onde);
        ul.append(el('li', { class: 'achado', dados: { achado: JSON.stringify(a) } },
          link, quem ? ` — ${quem}: ` : ': ', a.mensagem));
      }
    };
    mostrar(0, PRIMEIRAS);
    const grupo = el('details', { class: `grupo ${severidade}`, open: true },
      el('summary', {}, el('span', { class: 'severidade' }, severidade), ' ',
         regra ? el('code', {}, regra) : '', ` ${lista.length === 1 ? '1 ocorrência' : numero(lista.length) + ' ocorrências'}`),
      ul);
    if (lista.length > PRIMEIRAS) {
      const mais = el('button', { onclick: () => { mostrar(PRIMEIRAS, lista.length); mais.remove(); } },
        `Mostrar as outras ${numero(lista.length - PRIMEIRAS)}`);
      grupo.append(mais);
    }
    alvo.append(grupo);
  }
}

// The findings in the order of the file, for next/previous.
function achadosEmOrdem() {
  return pagina.achados.filter((a) => a.linha > 0).sort((x, y) => x.linha - y.linha || x.coluna - y.coluna);
}

function irParaAchado(a) {
  pagina.achadoAtual = a;
  mostrarLinha(a.linha, true, a);
  // The faulty field's own entry takes the focus, so that it can be typed at once.
  const entrada = document.querySelector('#campos tr.falho input:not([readonly])');
  (entrada || $('lista-linhas')).focus();
}

function proximoAchado(passo) {
  const lista = achadosEmOrdem();
  if (lista.length === 0) { estado('Nenhum problema com linha no arquivo.'); return; }
  // From the finding shown last, or from the start of the line shown.
  const L = pagina.linha, atual = pagina.achadoAtual && pagina.achadoAtual.linha === L ? pagina.achadoAtual : null;
  let i;
  if (passo > 0) {
    i = lista.findIndex((a) => a.linha > L || (a.linha === L && (!atual || a.coluna > atual.coluna)));
    if (i < 0) i = 0;
  } else {
    i = lista.findLastIndex((a) => a.linha < L || (a.linha === L && atual && a.coluna < atual.coluna));
    if (i < 0) i = lista.length - 1;
  }
  irParaAchado(lista[i]);
}

// --- The lines: only those in view are in the document --------------------------------

const lista = { altura: 20, linhas: new Map() };

function desenharLista() {
  const caixa = $('lista-linhas');
  const total = totalDeLinhas();
  $('lista-altura').style.height = `${total * lista.altura}px`;
  const de = Math.max(1, Math.floor(caixa.scrollTop / lista.altura) + 1 - 10);
  const ate = Math.min(total, de + Math.ceil((caixa.clientHeight || 600) / lista.altura) + 20);
  for (const [n, linha] of lista.linhas) if (n < de || n > ate) { linha.remove(); lista.linhas.delete(n); }
  for (let n = de; n <= ate; ++n) {
    let linha = lista.linhas.get(n);
    const classe = ['linha', pagina.porLinha.has(n) ? 'com-problema' : '', n === pagina.linha ? 'escolhida' : ''].join(' ');
    if (!linha) {
      linha = el('div', { role: 'option', id: `linha-${n}`, dados: { n } },
        el('span', { class: 'numero' }, String(n)), el('code'));
      linha.style.top = `${(n - 1) * lista.altura}px`;
      caixa.append(linha);
      lista.linhas.set(n, linha);
    }
    linha.className = classe;
    linha.setAttribute('aria-selected', String(n === pagina.linha));
    linha.lastChild.textContent = textoDaLinha(n);
  }
  caixa.setAttribute('aria-activedescendant', lista.linhas.has(pagina.linha) ? `linha-${pagina.linha}` : '');
}

function limparLista() {
  for (const linha of lista.linhas.values()) linha.remove();
  lista.linhas.clear();
}

function mostrarLinha(n, irPara, achado) {
  const total = totalDeLinhas();
  if (total === 0) return;
  n = Math.min(Math.max(1, n), total);
  pagina.linha = n;
  if (irPara) escolherAba('linhas');
  const caixa = $('lista-linhas');
  const topo = (n - 1) * lista.altura;
  if (topo < caixa.scrollTop || topo + lista.altura > caixa.scrollTop + caixa.clientHeight)
    caixa.scrollTop = Math.max(0, topo - caixa.clientHeight / 2);
  desenharLista();
  mostrarCampos(n, achado);
}

// --- A line field by field, each field an entry the module reads and checks ------------

// The file's record 10 (or E00) line, which opens the session a line is built in.
function linhaCabeca() {
  for (let n = 1; n <= Math.min(5, totalDeLinhas()); ++n) {
    const b = bytesDaLinha(n);
    if (chamar('web_tipo', b, pagina.uf).cabeca) return b;
  }
  return new Uint8Array(0);
}

// Room for a field's value as it is typed: a date as dd/mm/aaaa, an amount with its
// separators.
function tamanhoDaEntrada(c) {
  const largura = c.tipo === 'data' ? 10 : c.tipo === 'valor' ? c.largura + Math.ceil(c.largura / 3) : c.largura;
  return Math.min(Math.max(largura, 4), 40);
}

function mostrarCampos(n, escolhido) {
  const alvo = $('campos');
  if (n < 1 || n > totalDeLinhas()) { alvo.replaceChildren(); return; }
  const r = chamar('web_campos', bytesDaLinha(n), pagina.uf);
  const achados = pagina.porLinha.get(n) || [];
  const chave = `${n}:${r.construtor}`;
  // While a field is typed in, its table stays and only what it shows is brought up to date.
  if (alvo.dataset.chave !== chave || !r.construtor) {
    alvo.dataset.chave = chave;
    alvo.replaceChildren(el('h2', {}, `Linha ${numero(n)}`), el('div', { id: 'mensagens-linha' }));
    $('excluir-linha').textContent = `Excluir a linha ${numero(n)}`;
    if (!r.construtor) {
      const texto = textoDaLinha(n);
      alvo.append(el('p', {}, texto.startsWith('90') ? 'Registro 90: os totais do arquivo, que a biblioteca refaz a cada mudança.'
        : texto.startsWith('EAD') ? 'EAD: a assinatura (MD5) das linhas anteriores.' : 'Nenhum registro começa assim.'));
    } else {
      alvo.append(el('p', {}, `Registro ${r.registro} (${r.construtor}), ${r.comprimento} caracteres.`));
      const corpo = el('tbody');
      r.campos.forEach((c, i) => {
        const id = `campo-${i}`;
        const entrada = el('input', {
          id, class: `entrada ${c.tipo}`, size: tamanhoDaEntrada(c), readonly: !c.editavel || pagina.utf8,
          inputmode: c.tipo === 'texto' ? null : c.tipo === 'valor' ? 'decimal' : 'numeric',
          placeholder: c.tipo === 'data' ? 'dd/mm/aaaa' : null, 'aria-describedby': 'mensagem-edicao',
          title: c.dica, spellcheck: 'false', autocomplete: 'off',
        });
        if (c.editavel) entrada.addEventListener('input', () => editarCampo(n, i, entrada));
        entrada.addEventListener('blur', () => { pagina.digitando = null; });
        corpo.append(el('tr', {},
          el('th', { scope: 'row' }, el('label', { for: id }, c.nome)),
          el('td', { class: 'colunas' }, `${c.coluna}–${c.coluna + c.largura - 1}`),
          el('td', {}, entrada), el('td', {}, el('code'))));
      });
      alvo.append(el('table', { class: 'campos' },
        el('caption', { class: 'oculto' }, `Campos da linha ${n}`),
        el('thead', {}, el('tr', {}, el('th', { scope: 'col' }, 'Campo'), el('th', { scope: 'col' }, 'Colunas'),
                                      el('th', { scope: 'col' }, 'Valor'), el('th', { scope: 'col' }, 'Como está escrito'))),
        corpo));
    }
  }
  $('mensagens-linha').replaceChildren(...achados.map((a) =>
    el('p', { class: `mensagem ${a.severidade}${a === escolhido ? ' escolhida' : ''}` },
      `Coluna ${a.coluna}${a.campo ? ', ' + a.campo : ''}: ${a.mensagem}`)));
  if (!r.construtor) return;
  const linhas = alvo.querySelectorAll('tbody tr');
  r.campos.forEach((c, i) => {
    const fim = c.coluna + c.largura - 1;
    const falho = achados.some((a) => (a.campo && a.campo === c.nome) || (a.coluna >= c.coluna && a.coluna <= fim));
    const tr = linhas[i];
    tr.className = falho ? 'falho' : '';
    const entrada = tr.querySelector('input');
    if (entrada !== document.activeElement) {
      entrada.value = c.editavel ? (c.lido ?? '') : c.escrito;
      if (falho) entrada.setAttribute('aria-invalid', 'true');
      else entrada.removeAttribute('aria-invalid');
    }
    tr.querySelector('code').textContent = c.escrito.replaceAll(' ', '·');
  });
}

// A field typed anew: the module reads it as gerar does and builds the line again from
// the line as it was before this field was typed in. What stands is that line, or the
// line with the value now typed when the library takes it: a refused value changes
// nothing, and its message is shown.
function editarCampo(n, i, entrada) {
  const msg = $('mensagem-edicao');
  if (pagina.utf8) return;
  const chave = `${n}:${i}`;
  if (!pagina.digitando || pagina.digitando.chave !== chave) pagina.digitando = { chave, base: bytesDaLinha(n), mudanca: null };
  const d = pagina.digitando;
  const r = chamar('web_editar', d.base, linhaCabeca(), pagina.uf, i, entrada.value);
  // Typing in one field is one change, for undo: the one made so far gives way to this one.
  let desfeito = false;
  if (d.mudanca) {
    aplicar(d.mudanca.desfazer);
    pagina.feitos.splice(pagina.feitos.indexOf(d.mudanca), 1);
    d.mudanca = null;
    desfeito = true;
  }
  const nova = r.erro === undefined ? deCaracteres(r.linha) : null;
  if (r.erro !== undefined) {
    msg.className = 'mensagem erro';
    msg.textContent = `Não mudou: ${r.erro}`;
    entrada.setAttribute('aria-invalid', 'true');
  } else {
    msg.className = r.aviso ? 'mensagem aviso' : 'mensagem';
    msg.textContent = r.aviso || '';
    entrada.removeAttribute('aria-invalid');
  }
  if (nova && !iguais(nova, d.base)) d.mudanca = mudar([{ em: n - 1, tirar: 1, por: [nova] }], `campo ${i}`, n);
  else if (desfeito) depoisDeMudar(n);
}

function iguais(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// --- Changes, undo and redo; record 90 made again by the library after each -----------

function contadorDe(b) { return chamar('web_tipo', b, pagina.uf).contador; }

// Applies splices to the lines, keeps the counts of record 90 and returns the undo form.
function aplicar(passos) {
  const inversos = [];
  for (const p of passos) {
    const tirados = pagina.linhas.slice(p.em, p.em + p.tirar);
    for (const e of tirados) { const c = contadorDe(eBytes(e)); if (c >= 0 && pagina.contadores) --pagina.contadores[c]; }
    for (const e of p.por) { const c = contadorDe(eBytes(e)); if (c >= 0 && pagina.contadores) ++pagina.contadores[c]; }
    pagina.linhas.splice(p.em, p.tirar, ...p.por);
    inversos.unshift({ em: p.em, tirar: p.por.length, por: tirados });
  }
  return inversos;
}

function eBytes(e) {
  if (e instanceof Uint8Array) return e;
  const guardada = pagina.linhas;
  pagina.linhas = [e];
  const b = bytesDaLinha(1);
  pagina.linhas = guardada;
  return b;
}

// Record 90 of the file now, as the library makes it from the counts: the closing
// lines of record 90 are replaced (or added at the end).
function passosDoRegistro90() {
  if (!pagina.contadores) {
    // The counts come with the summary, after the whole check; a cancelled check has none.
    pagina.aviso90 = 'O registro 90 não foi refeito: as contagens das linhas vêm com a verificação do arquivo aberto, que não terminou.';
    return [];
  }
  const r = chamar('web_registro90', linhaCabeca(), pagina.uf, pagina.contadores);
  if (r.erro !== undefined) {
    pagina.aviso90 = `O registro 90 não foi refeito: ${r.erro}`;
    return [];
  }
  pagina.aviso90 = '';
  if (!r.linhas) return [];
  let de = totalDeLinhas();
  while (de > 0 && chamar('web_tipo', bytesDaLinha(de), pagina.uf).registro === '90') --de;
  const novas = r.linhas.map(deCaracteres);
  const velhas = pagina.linhas.slice(de).map(eBytes);
  if (novas.length === velhas.length && novas.every((b, i) => iguais(b, velhas[i]))) return [];
  pagina.refez90 = true;
  return [{ em: de, tirar: totalDeLinhas() - de, por: novas }];
}

// One change of the user, with record 90 kept right after it.
function mudar(passos, oque, linha) {
  const desfazer = aplicar(passos);
  const desfazer90 = aplicar(passosDoRegistro90());
  const mudanca = { oque, linha, desfazer: [...desfazer90, ...desfazer], refazer: null };
  pagina.feitos.push(mudanca);
  pagina.desfeitos = [];
  depoisDeMudar(linha);
  return mudanca;
}

function depoisDeMudar(linha) {
  $('desfazer').disabled = pagina.feitos.length === 0;
  $('refazer').disabled = pagina.desfeitos.length === 0;
  pagina.reparo = null;
  if (linha !== pagina.linha) $('campos').dataset.chave = '';
  limparLista();
  mostrarLinha(Math.min(linha, totalDeLinhas()), false);
  if (pagina.aviso90) estado(pagina.aviso90);
  verificarAgora();
}

function desfazer() {
  const m = pagina.feitos.pop();
  if (!m) return;
  if (m.troca) {
    pagina.desfeitos.push(m);
    trocarArquivo(m.troca.antes);
    return;
  }
  m.refazer = aplicar(m.desfazer);
  pagina.desfeitos.push(m);
  pagina.digitando = null;
  $('campos').dataset.chave = '';
  depoisDeMudar(m.linha);
}

function refazer() {
  const m = pagina.desfeitos.pop();
  if (!m) return;
  if (m.troca) {
    pagina.feitos.push(m);
    trocarArquivo(m.troca.depois);
    return;
  }
  m.desfazer = aplicar(m.refazer);
  pagina.feitos.push(m);
  pagina.digitando = null;
  $('campos').dataset.chave = '';
  depoisDeMudar(m.linha);
}

// The whole file replaced by `bytes` (Windows-1252, CR LF), checked again.
function trocarArquivo(bytes) {
  $('desfazer').disabled = pagina.feitos.length === 0;
  $('refazer').disabled = pagina.desfeitos.length === 0;
  pagina.reparo = null;
  pagina.digitando = null;
  $('campos').dataset.chave = '';
  limparLista();
  verificarAberto(new Blob([bytes]));
}

// Editing goes by the files' own encoding; a file opened as UTF-8 is only read.
function podeEditar() {
  if (!pagina.utf8) return true;
  $('mensagem-edicao').className = 'mensagem aviso';
  $('mensagem-edicao').textContent = 'Para editar, abra o arquivo como Windows-1252, a codificação do Convênio.';
  return false;
}

function excluirLinha() {
  if (!podeEditar()) return;
  const n = pagina.linha;
  if (n < 1 || n > totalDeLinhas()) return;
  mudar([{ em: n - 1, tirar: 1, por: [] }], 'excluir', n);
  $('mensagem-edicao').className = 'mensagem';
  $('mensagem-edicao').textContent = `Linha ${numero(n)} excluída.`;
}

// The records a line may be of, for a new line.
function preencherRegistros() {
  const r = chamar('web_registros');
  pagina.tiposDeRegistro = r.registros;
  const select = $('novo-registro');
  const grupos = new Map();
  for (const reg of r.registros) {
    if (!grupos.has(reg.familia)) grupos.set(reg.familia, el('optgroup', { label: reg.familia }));
    grupos.get(reg.familia).append(el('option', { value: reg.registro }, reg.registro));
  }
  select.replaceChildren(...grupos.values());
  select.value = '50';
}

// An empty form of the chosen record's fields; the line is built by the module.
function formularioNovo() {
  if (!podeEditar()) return;
  const reg = pagina.tiposDeRegistro.find((r) => r.registro === $('novo-registro').value);
  const form = $('formulario-novo');
  form.replaceChildren(el('h3', {}, `Nova linha do registro ${reg.registro} depois da linha ${numero(pagina.linha)}`));
  reg.campos.forEach((c, i) => {
    if (!c) return;
    const id = `novo-${i}`;
    form.append(el('div', { class: 'novo-campo' }, el('label', { for: id }, c.nome),
      el('input', { id, size: tamanhoDaEntrada(c), readonly: !c.editavel, title: c.dica,
                    placeholder: c.tipo === 'data' ? 'dd/mm/aaaa' : null, dados: { indice: i },
                    inputmode: c.tipo === 'texto' ? null : 'decimal', autocomplete: 'off' })));
  });
  form.append(el('p', {}, el('button', { type: 'submit' }, 'Inserir a linha'), ' ',
    el('button', { type: 'button', onclick: () => { form.hidden = true; } }, 'Cancelar')));
  form.onsubmit = (e) => {
    e.preventDefault();
    const valores = reg.campos.map((c, i) => (c ? $(`novo-${i}`).value : '')).join('\u001f');
    const r = chamar('web_construir', reg.registro, linhaCabeca(), pagina.uf, valores);
    const msg = $('mensagem-edicao');
    if (r.erro !== undefined) {
      msg.className = 'mensagem erro';
      msg.textContent = `A linha não foi inserida: ${r.erro}`;
      return;
    }
    form.hidden = true;
    const n = pagina.linha;
    mudar([{ em: n, tirar: 0, por: [deCaracteres(r.linha)] }], 'inserir', n + 1);
    msg.className = r.aviso ? 'mensagem aviso' : 'mensagem';
    msg.textContent = `Linha ${numero(n + 1)} inserida.${r.aviso ? ' ' + r.aviso : ''}`;
  };
  form.hidden = false;
  form.querySelector('input:not([readonly])')?.focus();
}

// --- Saving: the browser's download, and the verdict of exactly those bytes -------------

function nomeSalvo() {
  const ponto = pagina.nome.lastIndexOf('.');
  return ponto > 0 ? `${pagina.nome.slice(0, ponto)}-editado${pagina.nome.slice(ponto)}` : `${pagina.nome || 'arquivo'}-editado.txt`;
}

function salvar(bytes, nome) {
  const b = bytes || bytesDoArquivo();
  nome = nome || nomeSalvo();
  const url = URL.createObjectURL(new Blob([b], { type: 'text/plain' }));
  const a = el('a', { href: url, download: nome, hidden: true });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  const tamanho = b.length;
  pagina.salvo = { nome, tamanho, resposta: null };
  $('salvo').textContent = `${nome}: salvo pelo navegador; verificando os bytes salvos…`;
  // The bytes saved are the file now: their check is also the check of the file.
  clearTimeout(verificarAgora.espera);
  // The download holds its own copy; these bytes go to the worker.
  verificarNoTrabalhador(b, {}, (d) => {
    pagina.salvo.resposta = d.resposta;
    const r = d.resposta;
    $('salvo').textContent = `${nome} (${plural(tamanho, 'byte', 'bytes')}, Windows-1252, CR LF): ` +
      (r.erros + r.avisos === 0 ? 'a verificação do arquivo salvo não encontrou nenhum problema.'
        : `a verificação do arquivo salvo encontrou ${plural(r.erros, 'erro', 'erros')} e ${plural(r.avisos, 'aviso', 'avisos')}.`);
    pagina.tempo = d.tempo;
    mostrarVerificacao(d.resposta);
    mostrarCampos(pagina.linha);
    document.body.dataset.salvo = String(Date.now());
  });
}

// --- Repair: the library's changes of form, accepted or turned down one by one ---------

function mostrarReparo() {
  const alvo = $('corrigir');
  if (!pagina.original) {
    alvo.replaceChildren(el('p', {}, 'Abra um arquivo para corrigi-lo.'));
    return;
  }
  const r = pagina.reparo?.resposta;
  if (!r) {
    alvo.replaceChildren(
      el('p', {}, 'A correção refaz só a forma das linhas (colunas, alinhamento, brancos, fins de linha, registro 90), ' +
        'nunca um fato: valores, datas, identificações, códigos e descrições ficam para você decidir. ' +
        'Cada mudança é mostrada antes de ser aplicada.'),
      el('p', {}, el('input', { type: 'checkbox', id: 'corrigir-estrito', checked: pagina.estrito || null,
                                onchange: (e) => { pagina.estrito = e.target.checked; } }), ' ',
        el('label', { for: 'corrigir-estrito' }, 'Também onde o Escriturador escreveria um campo de outro modo, o fato mantido (como corrigir --estrito)')),
      el('button', { id: 'botao-corrigir', onclick: corrigir, disabled: pagina.reparo ? true : null }, 'Corrigir o arquivo'));
    if (pagina.utf8) alvo.append(el('p', {}, 'Abra o arquivo como Windows-1252 para corrigi-lo.'));
    return;
  }
  const recusadas = pagina.reparo.recusadas;
  const partes = [el('h2', {}, 'Correção do arquivo')];
  if (r.recusado) partes.push(el('p', { class: 'mensagem erro' }, `Nada foi corrigido: ${r.recusado}`));
  partes.push(el('p', {}, `${plural(r.mudancas.length, 'mudança', 'mudanças')} de forma; ` +
    `${plural(r.pendentes.length, 'ponto fica', 'pontos ficam')} para você decidir ` +
    `(${plural(r.erros, 'erro', 'erros')} e ${plural(r.avisos, 'aviso', 'avisos')} no arquivo corrigido).`));
  if (r.mudancas.length > 0) {
    partes.push(el('p', {}, el('button', { id: 'aplicar-reparo', onclick: aplicarReparo }, 'Aplicar as mudanças aceitas'), ' ',
      el('button', { onclick: () => { recusadas.clear(); mostrarReparo(); } }, 'Aceitar todas'), ' ',
      el('button', { onclick: () => { for (const m of r.mudancas) if (m.revertivel) recusadas.add(m.indice); mostrarReparo(); } },
         'Recusar todas')));
  }
  const lista = el('div', { id: 'mudancas' });
  for (const m of r.mudancas.slice(0, PRIMEIRAS)) {
    const onde = m.linha > 0 ? el('a', { href: `#linha-${m.linha}`, onclick: (e) => { e.preventDefault(); mostrarLinha(m.linha, true); } },
      `Linha ${numero(m.linha)}`) : 'Linha nova';
    const id = `aceitar-${m.indice}`;
    const caixa = el('input', { type: 'checkbox', id, checked: !recusadas.has(m.indice), disabled: !m.revertivel,
      onchange: (e) => { if (e.target.checked) recusadas.delete(m.indice); else recusadas.add(m.indice); mostrarReparo(); } });
    lista.append(el('section', { class: `mudanca${recusadas.has(m.indice) ? ' rejeitada' : ''}`, 'aria-label': `Mudança ${m.indice + 1}` },
      el('h3', {}, onde, m.registro ? ` — registro ${m.registro}` : '', m.campo ? `, ${m.campo}` : '', ' ', el('code', {}, m.regra)),
      el('p', {}, m.o_que, m.mais > 0 ? ` (e mais ${plural(m.mais, 'linha', 'linhas')})` : ''),
      // A field's before and after side by side; whole lines one above the other.
      el('div', { class: `lado-a-lado${Math.max(m.antes.length, m.depois.length) <= 40 ? ' curto' : ''}` },
        el('span', {}, 'Antes'), el('code', { class: 'antes' }, m.antes.replaceAll(' ', '·')),
        el('span', {}, 'Depois'), el('code', { class: 'depois' }, m.depois.replaceAll(' ', '·'))),
      el('p', {}, caixa, ' ', el('label', { for: id }, m.revertivel ? 'Aceitar esta mudança' : m.mais > 0 ? 'Aceita: o arquivo salvo tem CR LF em toda linha' : 'Aceita: esta mudança vai com as outras'))));
  }
  if (r.mudancas.length > PRIMEIRAS) lista.append(el('p', {}, `e mais ${numero(r.mudancas.length - PRIMEIRAS)} mudanças.`));
  partes.push(lista);
  if (r.pendentes.length > 0) {
    const ul = el('ul', { id: 'pendentes' });
    for (const p of r.pendentes.slice(0, PRIMEIRAS)) {
      const onde = p.linha > 0 ? el('a', { href: `#linha-${p.linha}`, onclick: (e) => { e.preventDefault(); mostrarLinha(p.linha, true); } },
        `linha ${numero(p.linha)}`) : 'o arquivo';
      ul.append(el('li', { class: `mensagem ${p.severidade}` }, onde,
        `${p.registro ? ' — ' + p.registro : ''}${p.campo ? ' ' + p.campo : ''}: ${p.mensagem}`,
        p.valor ? ` (está escrito ${p.valor.trim() || 'em branco'})` : '', p.decidir ? `. Decidir: ${p.decidir}` : ''));
    }
    partes.push(el('h3', {}, 'O que só você decide'), ul);
  }
  alvo.replaceChildren(...partes);
}

function corrigir() {
  if (!podeEditar()) return;
  const bytes = bytesDoArquivo();
  pagina.reparo = { resposta: null, recusadas: new Set(), estrito: !!pagina.estrito };
  mostrarReparo();
  verificarNoTrabalhador(bytes, { corrigir: '', estrito: pagina.reparo.estrito }, (d) => {
    pagina.reparo.resposta = d.reparo;
    mostrarReparo();
    document.body.dataset.corrigido = String(Date.now());
  });
}

// The changes accepted, made by the library on the file now; one change, for undo.
function aplicarReparo() {
  const recusadas = [...pagina.reparo.recusadas].join(',');
  const antes = bytesDoArquivo();
  verificarNoTrabalhador(antes.slice(), { corrigir: recusadas, estrito: pagina.reparo.estrito }, (d) => {
    const depois = deCaracteres(d.reparo.arquivo);
    pagina.feitos.push({ oque: 'corrigir', linha: 1, troca: { antes, depois } });
    pagina.desfeitos = [];
    trocarArquivo(depois);
    estado('Mudanças da correção aplicadas; verificando o arquivo corrigido…');
  });
}

// --- Summary ---------------------------------------------------------------------------

function barras(titulo, linhas) {
  const maior = Math.max(1, ...linhas.flatMap((l) => l.partes.map((p) => p.n)));
  const corpo = el('tbody');
  for (const l of linhas) {
    const celula = el('td', { class: 'barras' });
    for (const p of l.partes) {
      celula.append(el('div', { class: `barra ${p.classe || ''}`, style: `width: ${(100 * p.n / maior).toFixed(1)}%`,
                                title: p.texto }),
                    el('span', { class: 'rotulo' }, p.texto));
    }
    corpo.append(el('tr', {}, el('th', { scope: 'row' }, l.rotulo), celula));
  }
  return el('figure', {}, el('figcaption', {}, titulo), el('table', { class: 'grafico' }, corpo));
}

function mostrarResumo(s) {
  const alvo = $('resumo');
  alvo.replaceChildren();
  // The lines by record as the checker counted them, as validar's summary gives them.
  alvo.append(barras('Linhas por tipo de registro',
    pagina.registros.map(([tipo, n]) => ({ rotulo: tipo, partes: [{ n, texto: numero(n) }] }))));
  const dias = Object.entries(s.dias);
  if (dias.length > 0) {
    alvo.append(barras('Notas fiscais do registro 50 por dia: entradas e saídas (valor total)',
      dias.map(([dia, d]) => ({
        rotulo: data(dia),
        partes: [
          { n: Number(d.entradas), classe: 'entrada', texto: `entradas R$ ${valor(String(d.entradas), s.decimais)}` },
          { n: Number(d.saidas), classe: 'saida', texto: `saídas R$ ${valor(String(d.saidas), s.decimais)}` },
        ],
      }))));
    alvo.append(barras('Valor total por CFOP (registro 50)',
      Object.entries(s.cfop).map(([cfop, total]) => ({
        rotulo: cfop, partes: [{ n: Number(total), classe: cfop < '5' ? 'entrada' : 'saida', texto: `R$ ${valor(String(total), s.decimais)}` }],
      }))));
  }
  if (pagina.feitos.length > 0) alvo.append(el('p', {}, 'Os valores por dia e por CFOP são os do arquivo como foi aberto.'));
}

// --- Building a file from the pipe-delimited input ------------------------------------

function gerar() {
  const entrada = new TextEncoder().encode($('texto-entrada').value);
  const r = chamar('web_gerar', entrada);
  const alvo = $('resultado-gerar');
  alvo.replaceChildren();
  const salvarLink = $('salvar');
  if (salvarLink.href) URL.revokeObjectURL(salvarLink.href);
  salvarLink.hidden = true;
  for (const a of r.achados) {
    alvo.append(el('p', { class: `mensagem ${a.severidade}` },
      `${a.linha > 0 ? 'Linha ' + a.linha + ': ' : ''}${a.registro ? a.registro + ': ' : ''}${a.mensagem}`));
  }
  if (r.arquivo === null) {
    alvo.prepend(el('p', {}, 'O arquivo não foi gerado: corrija as linhas recusadas.'));
    return;
  }
  const bytes = deCaracteres(r.arquivo);
  pagina.gerado = bytes;
  salvarLink.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  salvarLink.hidden = false;
  alvo.prepend(el('p', {}, `${numero(r.linhas)} linhas geradas.`),
    el('button', { onclick: () => { $('codificacao').value = 'cp1252'; abrir(new File([bytes], salvarLink.download)); } },
       'Verificar o arquivo gerado'));
}

// The file now read back into the input, as `escriturador ler` does.
function ler() {
  if (!pagina.original) return;
  const r = chamar('web_ler', bytesDoArquivo(), pagina.utf8 ? 1 : 0);
  $('texto-entrada').value = r.entrada;
  const alvo = $('resultado-gerar');
  alvo.replaceChildren(el('p', {}, `${pagina.nome} lido como entrada.`));
  for (const a of r.achados) {
    alvo.append(el('p', { class: `mensagem ${a.severidade}` }, `Linha ${a.linha}: ${a.registro ? a.registro + ': ' : ''}${a.mensagem}`));
  }
}

// --- Wiring ------------------------------------------------------------------------------

function escolherAba(nome) {
  for (const b of document.querySelectorAll('#abas [role=tab]')) {
    const ativa = b.dataset.aba === nome;
    b.classList.toggle('ativa', ativa);
    b.setAttribute('aria-selected', String(ativa));
    b.tabIndex = ativa ? 0 : -1;
  }
  for (const s of document.querySelectorAll('.aba')) s.hidden = s.id !== nome;
  if (nome === 'linhas') desenharLista();
  if (nome === 'corrigir') mostrarReparo();
}

$('arquivo').addEventListener('change', (e) => { if (e.target.files[0]) abrir(e.target.files[0]); });
$('codificacao').addEventListener('change', () => { pagina.feitos = []; pagina.desfeitos = []; verificarAberto(); });
$('entrada').addEventListener('change', async (e) => {
  if (e.target.files[0]) $('texto-entrada').value = await e.target.files[0].text();
});
$('botao-gerar').addEventListener('click', gerar);
$('botao-ler').addEventListener('click', ler);
$('anterior').addEventListener('click', () => proximoAchado(-1));
$('proximo').addEventListener('click', () => proximoAchado(1));
$('desfazer').addEventListener('click', desfazer);
$('refazer').addEventListener('click', refazer);
$('salvar-arquivo').addEventListener('click', () => salvar());
$('cancelar').addEventListener('click', () => cancelarTrabalho(true));
$('excluir-linha').addEventListener('click', excluirLinha);
$('nova-linha').addEventListener('click', formularioNovo);
$('lista-linhas').addEventListener('scroll', desenharLista);
$('lista-linhas').addEventListener('click', (e) => {
  const linha = e.target.closest('[data-n]');
  if (linha) mostrarLinha(Number(linha.dataset.n), false);
});
$('lista-linhas').addEventListener('keydown', (e) => {
  const passos = { ArrowDown: 1, ArrowUp: -1, PageDown: 20, PageUp: -20 };
  if (e.key in passos) mostrarLinha(pagina.linha + passos[e.key], false);
  else if (e.key === 'Home') mostrarLinha(1, false);
  else if (e.key === 'End') mostrarLinha(totalDeLinhas(), false);
  else return;
  e.preventDefault();
});
const abas = () => [...document.querySelectorAll('#abas [role=tab]:not([hidden])')];
for (const b of abas()) {
  b.addEventListener('click', () => escolherAba(b.dataset.aba));
  b.addEventListener('keydown', (e) => {
    const todas = abas(), i = todas.indexOf(b), n = todas.length;
    const j = e.key === 'ArrowRight' ? (i + 1) % n : e.key === 'ArrowLeft' ? (i + n - 1) % n : -1;
    if (j < 0) return;
    e.preventDefault();
    todas[j].focus();
    escolherAba(todas[j].dataset.aba);
  });
}
document.addEventListener('keydown', (e) => {
  if (!pagina.original) return;
  if (e.key === 'F8') { e.preventDefault(); proximoAchado(e.shiftKey ? -1 : 1); }
  else if (e.key === 'Escape' && trabalho.esperando) cancelarTrabalho(true);
  // Undo and redo are the file's, but in the texts that are not yet part of it.
  else if (e.target.closest('#texto-entrada, #formulario-novo')) return;
  else if ((e.ctrlKey || e.metaKey) && (e.key === 'z' || e.key === 'Z') && !e.shiftKey) { e.preventDefault(); desfazer(); }
  else if ((e.ctrlKey || e.metaKey) && (e.key === 'y' || ((e.key === 'z' || e.key === 'Z') && e.shiftKey))) { e.preventDefault(); refazer(); }
});
const soltar = $('soltar');
for (const ev of ['dragenter', 'dragover']) soltar.addEventListener(ev, (e) => { e.preventDefault(); soltar.classList.add('sobre'); });
soltar.addEventListener('dragleave', () => soltar.classList.remove('sobre'));
soltar.addEventListener('drop', (e) => {
  e.preventDefault();
  soltar.classList.remove('sobre');
  if (e.dataTransfer.files[0]) abrir(e.dataTransfer.files[0]);
});
// A file dropped outside the box is opened too, rather than replacing the page.
window.addEventListener('dragover', (e) => e.preventDefault());
window.addEventListener('drop', (e) => { e.preventDefault(); if (e.dataTransfer.files[0]) abrir(e.dataTransfer.files[0]); });

EscrituradorModule().then((m) => {
  pagina.modulo = m;
  preencherRegistros();
  estado('Pronto. Escolha um arquivo.');
  $('abas').hidden = false;
  document.body.dataset.carregado = '1';
}, (erro) => estado(`O verificador não carregou: ${erro}`));
