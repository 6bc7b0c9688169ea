(function(){try{
window.dispatchEvent(new Event('resize'));
var hoehe=Math.max((document.body&&document.body.scrollHeight)||0,(document.documentElement&&document.documentElement.scrollHeight)||0);
window.scrollTo(0,Math.floor(0.45*hoehe));
setTimeout(function(){try{window.scrollTo(0,0);}catch(e){}},60);
}catch(e){}})();