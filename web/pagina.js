// The page's script: reads the chosen file in the browser, hands its bytes to the
// module (the library compiled to WebAssembly) and shows what it answers. Every rule,
// layout and message comes from the module; this script only lays them out.
'use strict';

const pagina = {
  modulo: null,
  bytes: null,       // the file as read
  nome: '',
  inicios: [],       // where each line starts in `bytes`
  achados: [],       // as validar --json gives them
  porLinha: new Map(),
  uf: '',
  linha: 0,          // the line shown field by field
  tempo: 0,          // milliseconds the module took to check the file
  gerado: null,      // the last file built from an input
};
window.escriturador = pagina;  // for the browser test and for a curious user

const $ = (id) => document.getElementById(id);
const decodificador = { cp1252: new TextDecoder('windows-1252'), utf8: new TextDecoder('utf-8') };
const PRIMEIRAS = 500;  // findings shown at first in each group; the rest on request

function el(tag, props = {}, ...filhos) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k === 'dados') Object.assign(e.dataset, v);
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v);
  }
  for (const f of filhos) e.append(f instanceof Node ? f : String(f));
  return e;
}

// Calls a module function over bytes (and more arguments) and reads back its answer.
function chamar(funcao, bytes, ...texto) {
  const m = pagina.modulo;
  const ponteiros = [];
  const copiar = (b) => {
    const p = m._malloc(b.length + 1);
    m.HEAPU8.set(b, p);
    m.HEAPU8[p + b.length] = 0;
    ponteiros.push(p);
    return p;
  };
  try {
    const p = copiar(bytes);
    const outros = texto.map((t) => (typeof t === 'string' ? copiar(new TextEncoder().encode(t)) : t));
    m['_' + funcao](p, bytes.length, ...outros);
    const r = m._web_resultado();
    return JSON.parse(new TextDecoder().decode(m.HEAPU8.subarray(r, r + m._web_tamanho())));
  } finally {
    for (const p of ponteiros) m._free(p);
  }
}

function estado(texto) { $('estado').textContent = texto; }

function numero(n) { return n.toLocaleString('pt-BR'); }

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

// --- Opening a file ---------------------------------------------------------------

async function abrir(arquivo) {
  if (!pagina.modulo) return;
  estado(`Lendo ${arquivo.name}…`);
  pagina.bytes = new Uint8Array(await arquivo.arrayBuffer());
  pagina.nome = arquivo.name;
  verificar();
}

function verificar() {
  const bytes = pagina.bytes;
  if (!bytes) return;
  const utf8 = $('codificacao').value === 'utf8' ? 1 : 0;
  if (!pagina.modulo._web_validar) {
    estado('Este módulo foi compilado sem a verificação dos arquivos.');
    return;
  }
  const antes = performance.now();
  const resposta = chamar('web_validar', bytes, utf8, pagina.nome);
  pagina.tempo = performance.now() - antes;
  pagina.achados = resposta.achados;
  const resumo = chamar('web_resumo', bytes);
  pagina.uf = resumo.uf;

  pagina.inicios = [0];
  for (let i = 0; i < bytes.length; ++i) if (bytes[i] === 10 && i + 1 < bytes.length) pagina.inicios.push(i + 1);
  pagina.porLinha = new Map();
  for (const a of pagina.achados) {
    if (!pagina.porLinha.has(a.linha)) pagina.porLinha.set(a.linha, []);
    pagina.porLinha.get(a.linha).push(a);
  }
  const problemas = pagina.achados.length;
  estado(`${pagina.nome}: ${numero(resposta.linhas)} linhas, ` +
         (problemas === 0 ? 'nenhum problema encontrado' :
          `${numero(problemas)} ${problemas === 1 ? 'problema encontrado' : 'problemas encontrados'}`) +
         ` (verificado em ${numero(Math.round(pagina.tempo))} ms)`);
  $('abas').hidden = false;
  mostrarAchados();
  mostrarResumo(resumo);
  mostrarLinha(pagina.achados.find((a) => a.linha > 0)?.linha || 1, false);
  if (problemas === 0) escolherAba('resumo');
  else escolherAba('achados');
  document.body.dataset.pronto = String(Date.now());
}

// --- Findings, grouped by severity and rule -----------------------------------------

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
        const link = el('a', { href: `#linha-${a.linha}`, onclick: (e) => { e.preventDefault(); mostrarLinha(a.linha, true, a); } },
          onde);
        ul.append(el('li', { class: 'achado', dados: { achado: JSON.stringify(a) } },
          link, quem ? ` — ${quem}: ` : ': ', a.mensagem));
      }
    };
    mostrar(0, PRIMEIRAS);
    const grupo = el('details', { class: `grupo ${severidade}`, open: '' },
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

// --- Lines, and a line field by field -----------------------------------------------

const JANELA = 60;  // lines listed around the chosen one

function bytesDaLinha(n) {
  const inicio = pagina.inicios[n - 1];
  let fim = n < pagina.inicios.length ? pagina.inicios[n] - 1 : pagina.bytes.length;
  if (fim > inicio && pagina.bytes[fim - 1] === 13) --fim;
  if (n === pagina.inicios.length && fim > inicio && pagina.bytes[fim - 1] === 10) --fim;
  return pagina.bytes.subarray(inicio, fim);
}

function textoDaLinha(n) { return decodificador[$('codificacao').value].decode(bytesDaLinha(n)); }

function mostrarLinha(n, irPara, achado) {
  const total = pagina.inicios.length;
  if (n < 1 || n > total) n = 1;
  pagina.linha = n;
  const lista = $('lista-linhas');
  lista.replaceChildren();
  const de = Math.max(1, n - JANELA / 2), ate = Math.min(total, de + JANELA - 1);
  if (de > 1) lista.append(el('button', { onclick: () => mostrarLinha(Math.max(1, de - JANELA / 2), false) }, '▲ linhas anteriores'));
  for (let i = de; i <= ate; ++i) {
    const classe = ['linha', pagina.porLinha.has(i) ? 'com-problema' : '', i === n ? 'escolhida' : ''].join(' ');
    lista.append(el('div', { class: classe, id: `linha-${i}`, onclick: () => mostrarLinha(i, false) },
      el('span', { class: 'numero' }, String(i)), el('code', {}, textoDaLinha(i))));
  }
  if (ate < total) lista.append(el('button', { onclick: () => mostrarLinha(Math.min(total, ate + JANELA / 2), false) }, '▼ linhas seguintes'));
  mostrarCampos(n, achado);
  if (irPara) {
    escolherAba('linhas');
    $(`linha-${n}`).scrollIntoView({ block: 'center' });
  }
}

function mostrarCampos(n, escolhido) {
  const alvo = $('campos');
  alvo.replaceChildren();
  const r = chamar('web_campos', bytesDaLinha(n), pagina.uf);
  const achados = pagina.porLinha.get(n) || [];
  alvo.append(el('h2', {}, `Linha ${numero(n)}`));
  for (const a of achados) {
    alvo.append(el('p', { class: `mensagem ${a.severidade}${a === escolhido ? ' escolhida' : ''}` },
      `Coluna ${a.coluna}${a.campo ? ', ' + a.campo : ''}: ${a.mensagem}`));
  }
  if (!r.construtor) {
    const texto = textoDaLinha(n);
    alvo.append(el('p', {}, texto.startsWith('90') ? 'Registro 90: os totais do arquivo, que a biblioteca faz das contagens.'
      : texto.startsWith('EAD') ? 'EAD: a assinatura (MD5) das linhas anteriores.' : 'Nenhum registro começa assim.'));
    return;
  }
  alvo.append(el('p', {}, `Registro ${r.registro} (${r.construtor}), ${r.comprimento} caracteres.`));
  const corpo = el('tbody');
  for (const c of r.campos) {
    const fim = c.coluna + c.largura - 1;
    const falho = achados.some((a) => (a.campo && a.campo === c.nome) || (a.coluna >= c.coluna && a.coluna <= fim));
    corpo.append(el('tr', { class: falho ? 'falho' : '' },
      el('td', {}, c.nome), el('td', { class: 'colunas' }, `${c.coluna}–${fim}`),
      el('td', {}, el('code', {}, c.escrito.replaceAll(' ', '·'))), el('td', {}, c.lido ?? '')));
  }
  alvo.append(el('table', { class: 'campos' },
    el('thead', {}, el('tr', {}, el('th', {}, 'Campo'), el('th', {}, 'Colunas'), el('th', {}, 'Como está escrito'),
                                  el('th', {}, 'Como é lido'))),
    corpo));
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
    corpo.append(el('tr', {}, el('th', {}, l.rotulo), celula));
  }
  return el('figure', {}, el('figcaption', {}, titulo), el('table', { class: 'grafico' }, corpo));
}

function mostrarResumo(r) {
  const alvo = $('resumo');
  alvo.replaceChildren();
  const s = r;
  alvo.append(barras('Linhas por tipo de registro',
    Object.entries(s.registros).map(([tipo, n]) => ({ rotulo: tipo, partes: [{ n, texto: numero(n) }] }))));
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
}

// --- Building a file from the pipe-delimited input ------------------------------------

function gerar() {
  const entrada = new TextEncoder().encode($('texto-entrada').value);
  const r = chamar('web_gerar', entrada);
  const alvo = $('resultado-gerar');
  alvo.replaceChildren();
  const salvar = $('salvar');
  if (salvar.href) URL.revokeObjectURL(salvar.href);
  salvar.hidden = true;
  for (const a of r.achados) {
    alvo.append(el('p', { class: `mensagem ${a.severidade}` },
      `${a.linha > 0 ? 'Linha ' + a.linha + ': ' : ''}${a.registro ? a.registro + ': ' : ''}${a.mensagem}`));
  }
  if (r.arquivo === null) {
    alvo.prepend(el('p', {}, 'O arquivo não foi gerado: corrija as linhas recusadas.'));
    return;
  }
  // The file is Windows-1252; the module hands each byte over as one character.
  const bytes = Uint8Array.from(r.arquivo, (c) => c.charCodeAt(0));
  pagina.gerado = bytes;
  salvar.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  salvar.hidden = false;
  alvo.prepend(el('p', {}, `${numero(r.linhas)} linhas geradas.`),
    el('button', { onclick: () => { pagina.bytes = bytes; pagina.nome = salvar.download; $('codificacao').value = 'cp1252'; verificar(); } },
       'Verificar o arquivo gerado'));
}

// The open file read back into the input, as `escriturador ler` does.
function ler() {
  if (!pagina.bytes) return;
  const r = chamar('web_ler', pagina.bytes, $('codificacao').value === 'utf8' ? 1 : 0);
  $('texto-entrada').value = r.entrada;
  const alvo = $('resultado-gerar');
  alvo.replaceChildren(el('p', {}, `${pagina.nome} lido como entrada.`));
  for (const a of r.achados) {
    alvo.append(el('p', { class: `mensagem ${a.severidade}` }, `Linha ${a.linha}: ${a.registro ? a.registro + ': ' : ''}${a.mensagem}`));
  }
}

// --- Wiring ------------------------------------------------------------------------------

function escolherAba(nome) {
  for (const b of document.querySelectorAll('#abas button')) b.classList.toggle('ativa', b.dataset.aba === nome);
  for (const s of document.querySelectorAll('.aba')) s.hidden = s.id !== nome;
}

$('arquivo').addEventListener('change', (e) => { if (e.target.files[0]) abrir(e.target.files[0]); });
$('codificacao').addEventListener('change', verificar);
$('entrada').addEventListener('change', async (e) => {
  if (e.target.files[0]) $('texto-entrada').value = await e.target.files[0].text();
});
$('botao-gerar').addEventListener('click', gerar);
$('botao-ler').addEventListener('click', ler);
for (const b of document.querySelectorAll('#abas button')) b.addEventListener('click', () => { escolherAba(b.dataset.aba); $('abas').hidden = false; });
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
  estado('Pronto. Escolha um arquivo.');
  $('abas').hidden = false;
  document.body.dataset.carregado = '1';
}, (erro) => estado(`O verificador não carregou: ${erro}`));
