unit U;
interface
uses Other;
function f: variant;
implementation
function g: variant; begin Result := 1; end;
function decide: variant; begin Result := g; end;
end.