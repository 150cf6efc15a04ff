unit U;
function first(v): variant; begin Result := v[0]; end;
function main: variant; begin Result := first([7, 8]); end;
end.