unit U;
const Rate = 0.18; Limit = 100; Name = 'x';
var Total: currency;
function Decide(cds): variant; var v: double; begin v := Limit * Rate; Total := v; Result := Total > 10; end;
end.