unit U;
procedure swap(var a, b); var t: variant; begin t := a; a := b; b := t; end;
function main: variant; var x, y: variant; s: string; begin x := 'a'; y := 2; swap(x, y); s := 'xyz'; swap(s[1], s[3]); Result := s + y; end;
end.