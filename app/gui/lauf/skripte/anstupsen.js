(function(){try{
var h=document.querySelector('h1');
var titel=((h&&h.textContent)||'').toLowerCase();
var woerter=titel.split(/[^a-z0-9äöüß]+/i).filter(function(w){return w.length>=5;});
var gut=['product','produkt','pdp','gallery','galerie','hero','zoom','detail'];
var schlecht=['logo','icon','sprite','payment','badge','recommend','related'];
function enthaelt(t,l){for(var i=0;i<l.length;i++){if(t.indexOf(l[i])>=0)return true;}return false;}
function klasse(e){var k=e.getAttribute&&e.getAttribute('class');return k||'';}
function punkte(b){
var t=(b.id||'')+' '+klasse(b)+' '+(b.getAttribute('alt')||'');
var e=b.parentElement;
for(var i=0;i<4&&e;i++){t+=' '+(e.id||'')+' '+klasse(e);e=e.parentElement;}
t=t.toLowerCase();
var p=0;
if(enthaelt(t,gut))p+=40;
if(woerter.length&&enthaelt(t,woerter))p+=25;
if(enthaelt(t,schlecht))p-=50;
return p;}
var liste=Array.prototype.slice.call(document.images||[]).map(function(b,i){return {b:b,p:punkte(b),i:i};});
liste.sort(function(x,y){return (y.p-x.p)||(x.i-y.i);});
var attribute=['data-zoom-image','data-large-image','data-image','data-src','data-original','data-lazy-src'];
for(var k=0;k<liste.length&&k<4;k++){
var x=liste[k];
if(k>0&&x.p<=0)break;
var b=x.b;
b.loading='eager';
var echt='';
for(var a=0;a<attribute.length;a++){var v=b.getAttribute(attribute[a]);if(v){echt=v;break;}}
var src=b.getAttribute('src')||'';
if(echt&&(!src||src.indexOf('data:')===0))b.setAttribute('src',echt);
var ds=b.getAttribute('data-srcset');
if(ds&&!b.getAttribute('srcset'))b.setAttribute('srcset',ds);
if(k===0&&b.scrollIntoView)b.scrollIntoView({block:'center'});}
window.dispatchEvent(new Event('resize'));
var hoehe=Math.max((document.body&&document.body.scrollHeight)||0,(document.documentElement&&document.documentElement.scrollHeight)||0);
window.scrollTo(0,Math.floor(0.6*hoehe));
setTimeout(function(){try{window.scrollTo(0,0);}catch(e){}},60);
}catch(e){}})();